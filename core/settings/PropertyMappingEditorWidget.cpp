// The two combo boxes of the mapping editor and the indexes they set.
#include "settings/PropertyMappingEditorWidget.h"

#include "settings/LaserProfileModel.h"
#include "settings/PrintPropertyModel.h"
#include "settings/PropertyItemDelegate.h"
#include "settings/PropertySelectProxyModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>

// Lets the user pick a property and a profile and keeps the choice as two persistent indexes into
// the source models. The property combo box lists the rows of a sorting and filtering proxy, so
// its row numbers must be translated in both directions: setMapping maps a source index to a proxy
// row, and selectedPropertyChanged looks the shown value up in the source model. The profile combo
// box uses its model directly, so there the rows agree.
PropertyMappingEditorWidget::PropertyMappingEditorWidget(PrintPropertyModel* propertyModel,
                                                         LaserProfileModel* profileModel, QWidget* parent)
    : QWidget(parent)
    , propertyModel(propertyModel)
    , profileModel(profileModel)
{
    proxy = new PropertySelectProxyModel(this);
    proxy->setSourceModel(propertyModel);
    propertyCombo = new QComboBox(this);
    propertyCombo->setModel(proxy);
    propertyCombo->setItemDelegate(new PropertyItemDelegate(propertyCombo));
    profileCombo = new QComboBox(this);
    profileCombo->setModel(profileModel);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(propertyCombo, 1);
    layout->addWidget(profileCombo, 1);
    // `activated` is sent for a choice by the user, not for setCurrentIndex, and also when the
    // current item is chosen again.
    connect(propertyCombo, QOverload<int>::of(&QComboBox::activated), this,
            &PropertyMappingEditorWidget::selectedPropertyChanged);
    connect(profileCombo, QOverload<int>::of(&QComboBox::activated), this,
            &PropertyMappingEditorWidget::selectedProfileChanged);
}

PropertyMappingEditorWidget::~PropertyMappingEditorWidget() = default;

void PropertyMappingEditorWidget::setMapping(const PrintPropertyMapping& mapping)
{
    propertyIndex = mapping.property;
    profileIndex = mapping.profile;
    // mapFromSource expects an index of the proxy's own source model, so an index into another
    // model must not reach it.
    const bool ownProperty = propertyIndex.isValid() && propertyIndex.model() == propertyModel;
    const bool ownProfile = profileIndex.isValid() && profileIndex.model() == profileModel;
    const QSignalBlocker propertyBlocker(propertyCombo);
    const QSignalBlocker profileBlocker(profileCombo);
    // A property the proxy filters out maps to an invalid index, whose row is -1, so the box then
    // shows no selection as well.
    propertyCombo->setCurrentIndex(ownProperty ? proxy->mapFromSource(propertyIndex).row() : -1);
    profileCombo->setCurrentIndex(ownProfile ? profileIndex.row() : -1);
}

PrintPropertyMapping PropertyMappingEditorWidget::mapping() const
{
    return PrintPropertyMapping{propertyIndex, profileIndex};
}

void PropertyMappingEditorWidget::selectedPropertyChanged(int newIndex)
{
    if (newIndex == -1)
        return;
    const QVariant shown = propertyCombo->model()->index(newIndex, 0).data(Qt::EditRole);
    const int row = shown.userType() == qMetaTypeId<PrintProperty>()
        ? propertyModel->findProperty(shown.value<PrintProperty>())
        : -1;
    // A row of -1 gives an invalid index here, and the edit is still reported, so the mapping
    // loses its property rather than keeping the old one.
    propertyIndex = QPersistentModelIndex(propertyModel->index(row, 0));
    emit mappingEdited();
}

void PropertyMappingEditorWidget::selectedProfileChanged(int newIndex)
{
    if (newIndex == -1)
        return;
    profileIndex = QPersistentModelIndex(profileModel->index(newIndex, 0));
    emit mappingEdited();
}
