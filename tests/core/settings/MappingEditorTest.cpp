// The mapping editor in a list view of the mapping model: filling fresh and
// broken rows through its combo boxes, the proxy of offered properties, and
// the colour swatches of the property rows.
#include "settings/PropertyMappingEditorWidget.h"

#include "settings/LaserProfileModel.h"
#include "settings/PrintPropertyMappingModel.h"
#include "settings/PrintPropertyModel.h"
#include "settings/PropertyItemDelegate.h"
#include "settings/PropertyMappingDelegate.h"
#include "settings/PropertySelectProxyModel.h"
#include "settings/SettingsHub.h"

#include <QComboBox>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Joins the models, the hub and the delegate in a real list view. The property rows are 0 for id
// 5, 1 for kind 7, 2 for width 1.5 and 3 for red, while the combo box has red, width and id at 0,
// 1 and 2. The tests rely on these two orders being different.
class MappingEditor : public ::testing::Test {
protected:
    MappingEditor()
    {
        // The hub needs its models before the registerPropertyUse() calls below, which add the
        // rows to the property model.
        hub.propertyModel = &properties;
        hub.profileModel = &profiles;
        hub.mappingModel = &mappings;
        // Model rows: id 5, a kind no item has, width 1.5, red; the editor
        // offers red, width 1.5, id 5 in that order.
        hub.registerPropertyUse(PrintProperty::ofId(5));
        hub.registerPropertyUse(PrintProperty(7, QColor(), 0, 0, 1));
        hub.registerPropertyUse(PrintProperty::ofWidth(1.5f));
        hub.registerPropertyUse(PrintProperty::ofColor(Qt::red));
        LaserProfile cut{"Cut", PrintSettings()};
        cut.settings.power = 95;
        profiles.appendProfile(cut);
        profiles.appendProfile(LaserProfile{"Mark", PrintSettings()});
        view.setModel(&mappings);
        view.setItemDelegate(&delegate);
        view.show();
    }

    // Opens the editor of mapping row `row`.
    PropertyMappingEditorWidget* openEditor(int row)
    {
        const QModelIndex index = mappings.index(row, 0);
        // A persistent editor stays open without focus, so indexWidget() can return it. The cast
        // gives null for any other widget type, hence the asserts in the tests.
        view.openPersistentEditor(index);
        return qobject_cast<PropertyMappingEditorWidget*>(view.indexWidget(index));
    }
    // Searches anew on each call, because rows shift when an earlier one is removed.
    int propertyRowOf(const PrintProperty& property) const { return properties.findProperty(property); }

    // Members are destroyed in reverse order, so the view and its editors go before the delegate
    // and the models they use.
    PrintPropertyModel properties;
    LaserProfileModel profiles;
    PrintPropertyMappingModel mappings{&properties};
    SettingsHub hub;
    PropertyMappingDelegate delegate{&properties, &profiles};
    QListView view;
};

TEST_F(MappingEditor, OffersTheKnownKindsSorted)
{
    mappings.insertRows(0, 1);
    PropertyMappingEditorWidget* editor = openEditor(0);
    ASSERT_NE(editor, nullptr);
    QStringList offered;
    for (int row = 0; row < editor->propertyCombo->count(); ++row)
        offered << editor->propertyCombo->itemText(row);
    // The model has four rows, but the one of kind 7 is filtered out.
    EXPECT_EQ(offered, QStringList({"Color #ff0000", "Width 1.5", "ID 5"}));
    EXPECT_EQ(editor->profileCombo->count(), 2);
}

TEST_F(MappingEditor, FillsAFreshRowThroughItsComboBoxes)
{
    ASSERT_TRUE(mappings.insertRows(0, 1));
    PropertyMappingEditorWidget* editor = openEditor(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->propertyCombo->currentIndex(), -1);
    EXPECT_EQ(editor->profileCombo->currentIndex(), -1);

    // From no selection the first key press picks combo row 0, red, and the second row 1, width
    // 1.5. That width is row 2 of the property model, so the editor has to map the proxy index to
    // its source before storing it.
    QTest::keyClick(editor->propertyCombo, Qt::Key_Down);
    QTest::keyClick(editor->propertyCombo, Qt::Key_Down);
    QTest::keyClick(editor->profileCombo, Qt::Key_Down);
    const PrintPropertyMapping stored = mappings.mappings().at(0);
    EXPECT_EQ(stored.property.row(), propertyRowOf(PrintProperty::ofWidth(1.5f)))
        << "the property model's row, not the combo box row 1";
    EXPECT_EQ(stored.profile.row(), 0);

    PrintShape shape;
    shape.penWidth = 1.5f;
    // The single mapping matches by pen width, and 95 is the power of Cut.
    EXPECT_EQ(hub.resolveItemSettings(shape, 9, PrintSettings(), false).power, 95.0);
    // One use comes from the fixture's registration and the other from the mapping.
    EXPECT_EQ(properties.propertyAt(propertyRowOf(PrintProperty::ofWidth(1.5f))).useCount.load(), 2)
        << "the stored mapping holds a use of its row";
}

TEST_F(MappingEditor, RepointsAMappingWhoseRowWasRemoved)
{
    mappings.appendMapping(PrintPropertyMapping{QPersistentModelIndex(properties.index(propertyRowOf(PrintProperty::ofId(5)), 0)),
                                                QPersistentModelIndex(profiles.index(1, 0))});
    // Removing the two rows turns the stored persistent indexes invalid. The mapping row itself
    // stays and can be given new ones.
    properties.removeProperty(propertyRowOf(PrintProperty::ofId(5)));
    profiles.removeRows(1, 1);
    ASSERT_FALSE(mappings.mappings().at(0).property.isValid());
    PropertyMappingEditorWidget* editor = openEditor(0);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->propertyCombo->currentIndex(), -1);

    QTest::keyClick(editor->propertyCombo, Qt::Key_Down);
    QTest::keyClick(editor->profileCombo, Qt::Key_Down);
    const PrintPropertyMapping stored = mappings.mappings().at(0);
    // With id 5 gone, red moved from row 3 to row 2 of the property model, while it is still row 0
    // in the combo box.
    EXPECT_EQ(stored.property.row(), propertyRowOf(PrintProperty::ofColor(Qt::red)));
    EXPECT_EQ(stored.profile.row(), 0);
}

TEST_F(MappingEditor, NoRowChosenChangesNothing)
{
    PropertyMappingEditorWidget editor(&properties, &profiles);
    const PrintPropertyMapping mapping{QPersistentModelIndex(properties.index(0, 0)),
                                       QPersistentModelIndex(profiles.index(1, 0))};
    // Set up before setMapping(), so the count of 0 also covers filling the combo boxes: loading a
    // mapping is not an edit.
    QSignalSpy edited(&editor, &PropertyMappingEditorWidget::mappingEdited);
    editor.setMapping(mapping);
    EXPECT_EQ(editor.propertyCombo->currentText(), QString("ID 5"));
    EXPECT_EQ(editor.profileCombo->currentText(), QString("Mark"));
    // A combo box reports -1 when it has no current row, for example after its model was reset.
    // The stored mapping must survive that.
    editor.selectedPropertyChanged(-1);
    editor.selectedProfileChanged(-1);
    EXPECT_EQ(editor.mapping(), mapping);
    EXPECT_EQ(edited.count(), 0);
}

TEST(PropertyItemDelegate, DrawsASwatchOfAColourProperty)
{
    PrintPropertyModel properties;
    properties.appendProperty(PrintProperty::ofColor(QColor(0, 160, 0)));
    properties.appendProperty(PrintProperty::ofWidth(2.0f));
    PropertyItemDelegate delegate;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 160, 20);
    option.palette.setColor(QPalette::Base, Qt::white);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        QImage image(160, 20, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate.paint(&painter, option, properties.index(row, 0));
        painter.end();
        // The pixel lies near the left edge, halfway down the row of height 20, inside the swatch
        // of row 0. Row 1 is a width and must not paint the colour there.
        const bool swatch = image.pixelColor(9, 10) == QColor(0, 160, 0);
        EXPECT_EQ(swatch, row == 0);
    }
}

} // namespace
