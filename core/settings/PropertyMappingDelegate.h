// Edits the rows of a PrintPropertyMappingModel in a view with a
// PropertyMappingEditorWidget; each choice made in the editor is written to
// the model at once (commitData), so the mapping applies without closing the
// editor.
#pragma once

#include <QStyledItemDelegate>

class LaserProfileModel;
class PrintPropertyModel;

class PropertyMappingDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Both models must outlive the delegate and its editors.
    PropertyMappingDelegate(PrintPropertyModel* propertyModel, LaserProfileModel* profileModel,
                            QObject* parent = nullptr);
    ~PropertyMappingDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The editor shows the row's mapping; a row holding no mapping is shown
    // as a mapping with invalid indexes.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    // Stores the editor's mapping in the row with Qt::EditRole.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    PrintPropertyModel* propertyModel;
    LaserProfileModel* profileModel;
};
