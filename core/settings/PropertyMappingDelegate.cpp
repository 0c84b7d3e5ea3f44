// The mapping editor as the editor of a mapping list's rows.
#include "settings/PropertyMappingDelegate.h"

#include "settings/PropertyMappingEditorWidget.h"

// Opens a mapping editor for a row and carries the mapping between that editor and the model. Each
// edit makes the delegate emit commitData, on which the view calls setModelData, so a choice is
// stored while the editor stays open. The two models are only passed on to the editors.
PropertyMappingDelegate::PropertyMappingDelegate(PrintPropertyModel* propertyModel, LaserProfileModel* profileModel,
                                                 QObject* parent)
    : QStyledItemDelegate(parent)
    , propertyModel(propertyModel)
    , profileModel(profileModel)
{
}

PropertyMappingDelegate::~PropertyMappingDelegate() = default;

QWidget* PropertyMappingDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new PropertyMappingEditorWidget(propertyModel, profileModel, parent);
    // commitData is a signal of this delegate; emitting it changes nothing
    // the const contract of createEditor protects.
    auto* self = const_cast<PropertyMappingDelegate*>(this);
    // With the delegate as context object, the connection ends when either the editor or the
    // delegate is destroyed, so the captured pointers are not used after that.
    connect(editor, &PropertyMappingEditorWidget::mappingEdited, self, [self, editor] { emit self->commitData(editor); });
    return editor;
}

void PropertyMappingDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* mappingEditor = qobject_cast<PropertyMappingEditorWidget*>(editor);
    if (!mappingEditor)
        return;
    const QVariant value = index.data(Qt::EditRole);
    // The type is checked first so that a row with other data clears the editor instead of leaving
    // the previous mapping in it.
    mappingEditor->setMapping(value.userType() == qMetaTypeId<PrintPropertyMapping>()
                                  ? value.value<PrintPropertyMapping>()
                                  : PrintPropertyMapping());
}

void PropertyMappingDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* mappingEditor = qobject_cast<PropertyMappingEditorWidget*>(editor))
        model->setData(index, QVariant::fromValue(mappingEditor->mapping()), Qt::EditRole);
}
