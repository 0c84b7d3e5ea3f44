// The item edit view with the host's real widgets: showing an item without
// recording anything, user edits through the widgets (one command each,
// non-finite text ignored), positions on beds away from the scene origin,
// fitting to the bed as one undo step, raster options on descendants, and
// the view forgetting items that leave their job.
#include "view/ItemEditView.h"

#include "QtPrinters.h"
#include "TestScene.h"
#include "commands/ItemChangeCommand.h"
#include "commands/MoveCommand.h"
#include "commands/ResizeCommand.h"
#include "items/LayoutItem.h"
#include "scene/PrintJob.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

using testsupport::TestScene;

// Operates the real widgets of the item edit view and compares them with the item behind them and
// with the command history. Showing an item fills the widgets without recording anything; typing,
// clicking or dragging then changes the item, and edits of position or size are recorded as
// commands that undo can take back. The fixture keeps a whole test scene and refers to its edit
// view and widgets. Helpers enter text as a user does, count recorded commands by type and compute
// an item's size from its base size and scale. Later tests cover focus and dragging in a graphics
// view, the view letting go of items that leave, and a scene that has no view.
class EditView : public ::testing::Test {
protected:
    EditView()
        : view(*f.editView)
        , w(f.editView->widgets)
    {
        f.window.show();
    }

    // A leaf of base size `sizeMm` at `positionMm` on the bed of `jobId`.
    LayoutItem* addItem(QSizeF sizeMm, QPointF positionMm = QPointF(10, 10), int jobId = 0)
    {
        LayoutItem* item = f.makeItem(QRectF(positionMm, sizeMm));
        f.scene.moveItemToJob(item, jobId);
        return item;
    }
    int recorded() const { return f.commandProcessor.history.size(); }
    // Counts entries at the top level of the history. Classes derived from Command count too,
    // while a command inside a group does not.
    template <typename Command>
    int recordedOf() const
    {
        int count = 0;
        for (const auto& command : f.commandProcessor.history)
            count += dynamic_cast<Command*>(command.get()) ? 1 : 0;
        return count;
    }
    // What a user does: replaces the text and confirms it with Return.
    static void typeInto(QLineEdit* edit, const QString& text)
    {
        // clear() changes the text from code. The keys that follow go through the widget as real
        // input, and Return makes the line edit report that editing has finished.
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Near the left end, where a check box has its indicator.
    static void click(QAbstractButton* button)
    {
        QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
    }
    // Looks through all descendants of the panel for a button with exactly this text and gives
    // null if there is none, so the text must match the label on screen.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* candidate : w.panel->findChildren<QPushButton*>()) {
            if (candidate->text() == text)
                return candidate;
        }
        return nullptr;
    }
    // After removeItem() the scene no longer owns the item, so the caller has to delete it. The
    // removal comes first so that the item leaves its job while it is still whole.
    void removeAndDelete(LayoutItem* item)
    {
        f.scene.removeItem(item);
        delete item;
    }
    // The size in millimetres is the base size times the scale, so a base width of 40 at scale 0.5
    // gives 20.
    static double widthOf(const LayoutItem* item) { return double(item->baseWidth) * item->shape.scale.x(); }
    static double heightOf(const LayoutItem* item) { return double(item->baseHeight) * item->shape.scale.y(); }

    // The references below are bound to parts of this scene, so it has to stay declared before
    // them.
    TestScene f;
    ItemEditView& view;
    const ItemEditWidgets& w;
};

TEST_F(EditView, ShowsAnItemWithoutRecordingOrChangingIt)
{
    LayoutItem* item = addItem(QSizeF(40, 10));
    // With a base of 40 by 10 this gives the expected 60 by 20 and the percentages 150 and 200.
    item->shape.scale = QPointF(1.5, 2);
    item->applyShapeTransform();
    item->overwriteMatched = true;
    // The whole-number fields cut the fraction instead of rounding: 1600.7 is shown as 1600 and
    // 42.9 as 42.
    item->settings.frequency = 1600.7;
    item->settings.power = 42.9;
    item->settings.speed = 77;
    item->settings.ditheringMode = PrintSettings::ErrorDiffusion;
    item->shape.rotation = 12.5f;
    // 100 / 3 has no exact text. The field shows it with six significant digits as 33.3333.
    LayoutItem* third = addItem(QSizeF(100.0 / 3.0, 5));
    const int before = recorded();

    view.setItem(item);
    EXPECT_TRUE(w.panel->isEnabled());
    EXPECT_EQ(w.widthEdit->text(), QString("60"));
    EXPECT_EQ(w.heightEdit->text(), QString("20"));
    EXPECT_EQ(w.widthPercentEdit->text(), QString("150"));
    EXPECT_EQ(w.heightPercentEdit->text(), QString("200"));
    EXPECT_EQ(w.frequencyEdit->text(), QString("1600"));
    EXPECT_EQ(w.powerSpin->value(), 42);
    EXPECT_EQ(w.speedSpin->value(), 77);
    EXPECT_EQ(w.ditheringModeCombo->currentIndex(), int(PrintSettings::ErrorDiffusion));
    EXPECT_EQ(w.rotationEdit->text(), QString("12.5"));
    EXPECT_EQ(w.leftEdit->text(), QString("10"));
    EXPECT_TRUE(w.settingsPanel->isEnabled());
    EXPECT_FALSE(w.rasterPanel->isEnabled());
    // The spin box now holds 42. Had its change been passed on to the item, the power would have
    // become 42 too.
    EXPECT_EQ(item->settings.power, 42.9) << "the widgets' writes reached no slot";
    EXPECT_EQ(item->shape.scale, QPointF(1.5, 2));

    view.setItem(third);
    EXPECT_EQ(w.widthEdit->text(), QString("33.3333"));
    EXPECT_EQ(recorded(), before);

    view.setItem(nullptr);
    EXPECT_FALSE(w.panel->isEnabled());
    EXPECT_EQ(w.widthEdit->text(), QString("33.3333")) << "the contents stay";
}

// The fields mean the position on the bed, which is pos(), and not the scene position. On job 1
// the two differ, so a mix-up that would go unnoticed at the scene origin shows here.
TEST_F(EditView, PositionFieldsShowAndSetThePositionOnTheBed)
{
    f.scene.createJob(1, 0, 1);
    LayoutItem* item = addItem(QSizeF(20, 20), QPointF(30, 40), 1);
    ASSERT_NE(item->scenePos(), item->pos()) << "the bed of job 1 is away from the scene origin";
    view.setItem(item);
    EXPECT_EQ(w.leftEdit->text(), QString("30"));
    EXPECT_EQ(w.topEdit->text(), QString("40"));

    const int before = recorded();
    // Entering the shown 30 again would shift the item if the field were filled in one coordinate
    // system and read in the other. An unchanged value must not be recorded either.
    typeInto(w.leftEdit, w.leftEdit->text());
    EXPECT_EQ(item->pos(), QPointF(30, 40)) << "confirming the shown value keeps the item on its bed";
    EXPECT_EQ(recorded(), before);

    typeInto(w.leftEdit, "55");
    typeInto(w.topEdit, "60.5");
    EXPECT_EQ(item->pos(), QPointF(55, 60.5));
    // Left and top were confirmed separately, which makes two commands and needs two undo() calls.
    EXPECT_EQ(recordedOf<MoveCommand>(), 2);
    f.commandProcessor.undo();
    f.commandProcessor.undo();
    EXPECT_EQ(item->pos(), QPointF(30, 40));
}

TEST_F(EditView, NonFiniteTextIsIgnoredByEveryNumericField)
{
    struct Field {
        const char* name;
        QLineEdit* edit;
    };
    const Field fields[] = {
        {"left", w.leftEdit},           {"top", w.topEdit},
        {"width", w.widthEdit},         {"height", w.heightEdit},
        {"width %", w.widthPercentEdit}, {"height %", w.heightPercentEdit},
        {"rotation", w.rotationEdit},   {"frequency", w.frequencyEdit},
    };
    LayoutItem* item = addItem(QSizeF(40, 10), QPointF(5, 6));
    // Without this the settings panel is disabled.
    item->overwriteMatched = true;
    view.setItem(item);
    const int before = recorded();
    for (const Field& field : fields) {
        // 1e39 is a finite double but lies above the largest float, about 3.4e38, so it turns
        // infinite once narrowed to float. A check of the double alone would let it through.
        for (const char* text : {"nan", "inf", "-inf", "1e39"}) {
            SCOPED_TRACE(std::string(field.name) + " " + text);
            typeInto(field.edit, QString::fromLatin1(text));
            EXPECT_EQ(item->pos(), QPointF(5, 6));
            EXPECT_EQ(item->shape.scale, QPointF(1, 1));
            EXPECT_EQ(item->shape.rotation, 0.0f);
            EXPECT_EQ(item->settings.frequency, 1600.0);
            EXPECT_EQ(recorded(), before);
        }
    }
}

// A word such as "fast" does not parse and counts as 0, unlike "nan" and "inf", which parse but
// are ignored. The zero is really applied: the frequency becomes 0 and so does the width.
TEST_F(EditView, TextThatIsNoNumberGivesZero)
{
    LayoutItem* item = addItem(QSizeF(40, 10));
    item->overwriteMatched = true;
    view.setItem(item);
    typeInto(w.frequencyEdit, "fast");
    EXPECT_EQ(item->settings.frequency, 0.0);
    typeInto(w.widthEdit, "wide");
    EXPECT_EQ(widthOf(item), 0.0);
}

TEST_F(EditView, MappedSettingsWinUnlessTheItemsOwnDo)
{
    LayoutItem* item = addItem(QSizeF(20, 20));
    item->settings.power = 12;
    const LaserProfile cut = f.settingsHub.profiles().at(0);
    f.settingsHub.mapPropertyToProfile(PrintProperty(PrintProperty::Id, QColor(), 0, item->id, 0), cut);
    // While overwriteMatched is off, showing the item writes the resolved settings into it. Its
    // own power of 12 is replaced by the one from the mapped profile and not kept anywhere the
    // test could see.
    view.setItem(item);
    EXPECT_EQ(item->settings.power, cut.settings.power) << "overwrite off: the mapping decides";
    EXPECT_FALSE(w.settingsPanel->isEnabled());

    // The settings panel is disabled at this point, so the slot is called directly.
    view.slotRasterizeItemChanged(Qt::Checked);
    EXPECT_FALSE(item->settings.rasterize) << "resolved settings always have rasterize off";
    EXPECT_FALSE(w.rasterizeCheck->isChecked());

    click(w.overwriteMatchedCheck);
    EXPECT_TRUE(item->overwriteMatched);
    EXPECT_TRUE(w.settingsPanel->isEnabled());
    click(w.rasterizeCheck);
    EXPECT_TRUE(item->settings.rasterize) << "overwrite on: the item's own settings stay";
    EXPECT_TRUE(w.rasterPanel->isEnabled());
    // A change from code emits valueChanged as well, so it reaches the item the way a user's step
    // would.
    w.powerSpin->setValue(64);
    EXPECT_EQ(item->settings.power, 64.0);
    // This takes the same path that replaced the power of 12 above. With overwriteMatched on, 64
    // stays.
    view.setItem(item);
    EXPECT_EQ(item->settings.power, 64.0);
}

// 50 percent of the base width of 40 is 20. With the ratio kept, the height follows from 10 to 5
// and its percentage to 50; without it, height and percentage stay at 10 and 100. Both count as
// one resize.
TEST_F(EditView, WidthPercentFollowsTheKeepRatioCheck)
{
    struct Case {
        const char* name;
        bool keepRatio;
        QString width, height, heightPercent;
    };
    const Case cases[] = {
        {"keep ratio", true, "20", "5", "50"},
        {"free", false, "20", "10", "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutItem* item = addItem(QSizeF(40, 10));
        view.setItem(item);
        // The check box keeps its state from one case to the next, so it is set for each.
        w.keepRatioCheck->setChecked(c.keepRatio);
        // The history grows across the cases, so the test compares with the count just before the
        // edit.
        const int resizes = recordedOf<ResizeCommand>();
        typeInto(w.widthPercentEdit, "50");
        EXPECT_EQ(w.widthEdit->text(), c.width);
        EXPECT_EQ(w.heightEdit->text(), c.height);
        EXPECT_EQ(w.heightPercentEdit->text(), c.heightPercent);
        EXPECT_DOUBLE_EQ(widthOf(item), c.width.toDouble());
        EXPECT_DOUBLE_EQ(heightOf(item), c.height.toDouble());
        EXPECT_EQ(recordedOf<ResizeCommand>(), resizes + 1);
    }
}

TEST_F(EditView, OneEditOfATextFieldIsOneCommand)
{
    LayoutItem* item = addItem(QSizeF(40, 10));
    view.setItem(item);
    const int before = recorded();
    // Typing changes the text three times, once per digit, but only the confirmed value may be
    // recorded. From a base width of 40 it gives a scale of 3.075.
    typeInto(w.widthEdit, "123");
    EXPECT_EQ(recorded(), before + 1);
    EXPECT_NEAR(widthOf(item), 123.0, 1e-4);
}

TEST_F(EditView, FitToBedIsOneUndoStep)
{
    struct Case {
        const char* name;
        QSizeF base;
        bool keepRatio;
        QSizeF fitted;
    };
    // The free case shows the size of the bed, 610 by 520. With the ratio kept, the smaller of the
    // two factors is used: 100 by 50 allows 6.1 and 10.4, so 6.1 gives 610 by 305, and 50 by 100
    // allows 12.2 and 5.2, so 5.2 gives 260 by 520.
    const Case cases[] = {
        {"wide, keep ratio", {100, 50}, true, {610, 305}},
        {"wide, free", {100, 50}, false, {610, 520}},
        {"tall, keep ratio", {50, 100}, true, {260, 520}},
    };
    f.scene.createJob(1, 0, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The item stands on job 1, whose bed is away from the scene origin, so the expected (0,
        // 0) is the corner of that bed.
        LayoutItem* item = addItem(c.base, QPointF(20, 30), 1);
        item->shape.rotation = 30.0f;
        item->applyShapeTransform();
        view.setItem(item);
        w.keepRatioCheck->setChecked(c.keepRatio);
        const int before = recorded();
        click(button("Fit to bed"));
        ASSERT_EQ(recorded(), before + 1);
        // One command covers position, rotation and size together. With separate commands a single
        // undo() would leave the item partly fitted.
        EXPECT_TRUE(dynamic_cast<ItemChangeCommand*>(f.commandProcessor.history.last().get()));
        EXPECT_EQ(item->pos(), QPointF(0, 0));
        EXPECT_EQ(item->shape.rotation, 0.0f);
        EXPECT_NEAR(widthOf(item), c.fitted.width(), 1e-3);
        EXPECT_NEAR(heightOf(item), c.fitted.height(), 1e-3);
        EXPECT_EQ(w.widthEdit->text(), QString::number(c.fitted.width()));

        f.commandProcessor.undo();
        EXPECT_EQ(item->pos(), QPointF(20, 30));
        EXPECT_EQ(item->shape.rotation, 30.0f);
        EXPECT_NEAR(widthOf(item), c.base.width(), 1e-4);
        EXPECT_NEAR(heightOf(item), c.base.height(), 1e-4);
        f.commandProcessor.redo();
        EXPECT_EQ(item->pos(), QPointF(0, 0));
        EXPECT_NEAR(widthOf(item), c.fitted.width(), 1e-3);
    }
}

// The outer group holds leafA and the inner group, which holds leafB and leafC. Dithering mode,
// texture filter and inverted colours are written to the group and everything below it, whereas
// the rasterization mode stays with the item shown.
TEST_F(EditView, RasterOptionsReachEveryItemBelowAGroup)
{
    LayoutItem* leafA = f.makeItem(QRectF(0, 0, 10, 10));
    LayoutItem* leafB = f.makeItem(QRectF(20, 0, 10, 10));
    LayoutItem* leafC = f.makeItem(QRectF(40, 0, 10, 10));
    LayoutItem* inner = f.makeGroup({leafB, leafC});
    LayoutItem* outer = f.makeGroup({leafA, inner});
    f.scene.addItem(outer);
    // Both flags are set before the item is shown, because the raster panel depends on them and
    // disabled widgets take no input.
    outer->overwriteMatched = true;
    outer->settings.rasterize = true;
    view.setItem(outer);
    // The Down key moves a combo box one entry on from the one shown, so the expected values are
    // those that follow the item's starting values.
    QTest::keyClick(w.ditheringModeCombo, Qt::Key_Down);
    QTest::keyClick(w.textureFilterCombo, Qt::Key_Down);
    QTest::keyClick(w.rasterizationModeCombo, Qt::Key_Down);
    click(w.invertColorsCheck);
    // subtreeItems() includes the outer group itself, which is why the loop can tell it apart from
    // the rest below.
    for (const LayoutItem* part : outer->subtreeItems()) {
        SCOPED_TRACE(part->id);
        EXPECT_EQ(part->settings.ditheringMode, int(PrintSettings::Ordered8x8));
        EXPECT_EQ(part->settings.textureFilter, int(PrintSettings::Bilinear));
        EXPECT_TRUE(part->settings.invertColors);
        EXPECT_EQ(part->settings.rasterizationMode, part == outer ? 1 : 0) << "the raster mode is the item's own";
    }
}

TEST_F(EditView, FocusShowsTheItemAndADragMovesThePositionFields)
{
    f.scene.createJob(1, 0, 1);
    LayoutItem* item = addItem(QSizeF(40, 30), QPointF(30, 40), 1);
    QGraphicsView bedView(&f.scene);
    bedView.resize(900, 700);
    bedView.show();
    // The visible part of the scene is set around the bed of job 1. Otherwise the viewport
    // position computed for the item might lie outside the view and the press would miss it.
    bedView.setSceneRect(QRectF(650, -50, 700, 600));
    // A graphics item gets the focus only while its scene is active, so the window is activated
    // before setFocus().
    QApplication::setActiveWindow(&bedView);
    item->setFocus();
    ASSERT_EQ(view.currentItem, item);
    const QPoint start = bedView.mapFromScene(item->mapToScene(QPointF(20, 15)));
    const QPoint end = start + QPoint(40, 25);
    QTest::mousePress(bedView.viewport(), Qt::LeftButton, Qt::NoModifier, start);
    // The event is built by hand to say that the left button is held during the move, which is
    // what makes it a drag.
    QMouseEvent move(QEvent::MouseMove, end, bedView.viewport()->mapToGlobal(end), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(bedView.viewport(), &move);
    QTest::mouseRelease(bedView.viewport(), Qt::LeftButton, Qt::NoModifier, end);
    ASSERT_NE(item->pos(), QPointF(30, 40));
    // The field has to show the item's new position with six significant digits, so the expected
    // text is formed the same way.
    EXPECT_EQ(w.leftEdit->text(), QString::number(item->pos().x(), 'g', 6));
    EXPECT_EQ(w.topEdit->text(), QString::number(item->pos().y(), 'g', 6));
}

// An item can leave by being removed itself, by the removal of the group it belongs to, or by
// being destroyed while its group stays. In each case the view would be left with a pointer to a
// deleted item, so it has to drop the item and disable the panel.
TEST_F(EditView, TheViewForgetsAnItemThatLeavesItsJob)
{
    struct Case {
        const char* name;
        std::function<void(LayoutItem* group, LayoutItem* member)> leave;
        bool showMember;
    };
    const Case cases[] = {
        {"removed from its job", [this](LayoutItem* group, LayoutItem*) { removeAndDelete(group); }, false},
        {"its group removed from its job", [this](LayoutItem* group, LayoutItem*) { removeAndDelete(group); }, true},
        {"destroyed in its job", [](LayoutItem*, LayoutItem* member) { delete member; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LayoutItem* member = f.makeItem(QRectF(0, 0, 10, 10));
        LayoutItem* group = f.makeGroup({member, f.makeItem(QRectF(20, 0, 10, 10))});
        f.scene.addItem(group);
        view.setItem(c.showMember ? member : group);
        // The shown item is deleted after this call, so the checks below look at the view alone
        // and do not touch the group or the member.
        c.leave(group, member);
        EXPECT_EQ(view.currentItem, nullptr);
        EXPECT_FALSE(w.panel->isEnabled());
    }
}

TEST(EditViewAbsent, ItemsAndJobsWorkWithoutAView)
{
    TestScene f;
    // The first job already exists and has a pointer of its own, so both are cleared before the
    // second job and the item are made.
    f.scene.editView = nullptr;
    f.scene.currentJob()->editView = nullptr;
    f.scene.createJob(1, 0, 1);
    LayoutItem* item = f.makeItem(QRectF(0, 0, 10, 10));
    ASSERT_EQ(item->editView, nullptr);
    f.scene.addItem(item);
    QGraphicsView bedView(&f.scene);
    bedView.show();
    QApplication::setActiveWindow(&bedView);
    // From here on the test goes through the moments at which an item or a job would tell the view
    // something: focus, drag, change of job and destruction. Each has to cope with a null view.
    item->setFocus();
    const QPoint at = bedView.mapFromScene(item->mapToScene(QPointF(5, 5)));
    QTest::mousePress(bedView.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QMouseEvent move(QEvent::MouseMove, at + QPoint(5, 5), bedView.viewport()->mapToGlobal(at + QPoint(5, 5)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bedView.viewport(), &move);
    QTest::mouseRelease(bedView.viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(5, 5));
    f.scene.moveItemToJob(item, 1);
    EXPECT_EQ(f.scene.jobIdOfItem(item), 1);
    delete item;
    EXPECT_EQ(f.scene.itemById(0), nullptr);
}

} // namespace
