// The editor of one property mapping: a combo box of the print properties
// (through a PropertySelectProxyModel, each colour with a swatch) and one of
// the laser profiles. Choosing in either points the edited index at the
// chosen row of the property or profile model itself, also for a mapping
// whose indexes are not valid yet (a fresh row) or no longer (a removed row).
#pragma once

#include "settings/PrintPropertyMapping.h"

#include <QPersistentModelIndex>
#include <QWidget>

class LaserProfileModel;
class PrintPropertyModel;
class PropertySelectProxyModel;
class QComboBox;

class PropertyMappingEditorWidget : public QWidget {
    Q_OBJECT
public:
    // Both models must outlive the widget. The user's choices (the combo
    // boxes' `activated`) reach the two slots.
    PropertyMappingEditorWidget(PrintPropertyModel* propertyModel, LaserProfileModel* profileModel,
                                QWidget* parent = nullptr);
    ~PropertyMappingEditorWidget() override;

    // Edits `mapping`: each combo box shows the row of its index, or no row
    // for an invalid index or one into another model. Written with the combo
    // boxes' signals blocked, so nothing is reported as edited.
    void setMapping(const PrintPropertyMapping& mapping);
    // The indexes being edited.
    PrintPropertyMapping mapping() const;

    QComboBox* propertyCombo = nullptr; // rows of `proxy`, not of the property model
    QComboBox* profileCombo = nullptr;  // rows of the profile model
    QPersistentModelIndex propertyIndex;
    QPersistentModelIndex profileIndex;
    PrintPropertyModel* propertyModel;
    LaserProfileModel* profileModel;
    PropertySelectProxyModel* proxy = nullptr;

signals:
    // A slot pointed an index at another row.
    void mappingEdited();

public slots:
    // Row `newIndex` of the property combo box's model: the index moves to
    // the property model's first row equal to the property shown there (an
    // invalid index when none is equal). -1 changes nothing.
    void selectedPropertyChanged(int newIndex);
    // Row `newIndex` of the profile model; -1 changes nothing.
    void selectedProfileChanged(int newIndex);
};
