// Showing an item in the edit view's widgets and the slots that edit it.
#include "view/ItemEditView.h"

#include "commands/CommandProcessor.h"
#include "commands/ItemChangeCommand.h"
#include "items/LayoutItem.h"
#include "scene/PrintViewScene.h"
#include "settings/SettingsHub.h"
#include "view/ItemRasterPreview.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsPixmapItem>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QSpinBox>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace {

// Rounding to six digits hides float noise: 0.1f shows as "0.1". Large values take exponent form,
// 1234567 giving "1.23457e+06", which QString::toFloat can read back.
QString shownNumber(double value)
{
    return QString::number(value, 'g', 6);
}

// The whole part of `value`, held to the range of int; NaN gives 0.
int truncatedInt(double value)
{
    // Must come before the clamp: fmin and fmax drop a NaN operand, so NaN would otherwise end up
    // as the highest int.
    if (std::isnan(value))
        return 0;
    constexpr double kLowest = double(std::numeric_limits<int>::min());
    constexpr double kHighest = double(std::numeric_limits<int>::max());
    // Clamps before the cast, because converting a double outside the range of int is undefined.
    // 3e9 gives 2147483647 and -2.7 gives -2.
    return int(std::trunc(std::fmax(kLowest, std::fmin(kHighest, value))));
}

// The number of a text field as QString::toFloat reads it (0 for text that
// is no number); none when it reads as NaN or an infinity, or overflows.
std::optional<float> finiteNumber(const QString& text)
{
    // Reads in the C locale whatever the user's settings, so "1.5" is a number while "1,5" gives
    // 0.
    const float value = text.toFloat();
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

// Qt::PartiallyChecked counts as off.
bool isOn(int checkState)
{
    return checkState == Qt::Checked;
}

// The blocker restores the previous signal state when it goes out of scope. Without it a rounded
// display value, such as 12.3457 for 12.3456789, could travel through a connected slot back into
// the item.
void write(QLineEdit* edit, const QString& text)
{
    const QSignalBlocker blocker(edit);
    edit->setText(text);
}

void write(QAbstractButton* button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

void write(QComboBox* combo, int index)
{
    const QSignalBlocker blocker(combo);
    combo->setCurrentIndex(index);
}

// The spin box clamps to its own range, and with signals blocked the item is not told: a setting
// of 150 in a box that ends at 100 shows as 100 while the item keeps 150.
void write(QSpinBox* spin, int value)
{
    const QSignalBlocker blocker(spin);
    spin->setValue(value);
}

void forSubtree(LayoutItem* item, const std::function<void(LayoutItem&)>& change)
{
    for (LayoutItem* part : item->subtreeItems())
        change(*part);
}

} // namespace

ItemEditView::ItemEditView(const ItemEditWidgets& widgets, PrintViewScene* scene, SettingsHub* settingsHub,
                           CommandProcessor* commandProcessor, QWidget* parent)
    : QWidget(parent)
    , scene(scene)
    , settingsHub(settingsHub)
    , commandProcessor(commandProcessor)
    , widgets(widgets)
{
    // Agrees with `currentItem` starting as null. The pointer is used at once, so the host must
    // have created the panel before it constructs the view.
    widgets.panel->setEnabled(false);
}

ItemEditView::~ItemEditView() = default;

void ItemEditView::setItem(LayoutItem* item)
{
    // Set before anything else, for null too, so that the slots stop acting on the previous item.
    currentItem = item;
    if (!item) {
        widgets.panel->setEnabled(false);
        return;
    }
    widgets.panel->setEnabled(true);
    // This writes to the item and does not merely display it, and it must come before showSettings
    // so that the widgets show the resolved values. Most setting slots end in setItem, so while
    // overwriteMatched is clear, what they have just stored is replaced by the hub's answer.
    if (!item->overwriteMatched && settingsHub)
        item->settings = settingsHub->resolveItemSettings(item->shape, item->id, item->settings, false);
    showSettings(*item);
    showSize(*item);
    write(widgets.rotationEdit, shownNumber(double(item->shape.rotation)));
    showPosition(item->pos().x(), item->pos().y());
}

void ItemEditView::showSettings(const LayoutItem& item)
{
    const PrintSettings& settings = item.settings;
    write(widgets.rasterizeCheck, settings.rasterize);
    widgets.rasterPanel->setEnabled(settings.rasterize);
    write(widgets.rasterizationModeCombo, settings.rasterizationMode);
    write(widgets.ditheringModeCombo, settings.ditheringMode);
    write(widgets.textureFilterCombo, settings.textureFilter);
    write(widgets.alsoCutCheck, settings.alsoCut);
    write(widgets.invertColorsCheck, settings.invertColors);
    widgets.previewControlA->setEnabled(!item.previewBusy);
    widgets.previewControlB->setEnabled(!item.previewBusy);
    widgets.settingsPanel->setEnabled(item.overwriteMatched);
    write(widgets.overwriteMatchedCheck, item.overwriteMatched);
    // Only the display loses a fraction: a power of 42.9 shows as 42, and the item keeps 42.9
    // until the user edits the field.
    write(widgets.powerSpin, truncatedInt(settings.power));
    write(widgets.speedSpin, truncatedInt(settings.speed));
    write(widgets.frequencyEdit, QString::number(truncatedInt(settings.frequency), 10));
}

void ItemEditView::showSize(const LayoutItem& item)
{
    write(widgets.widthEdit, shownNumber(double(item.baseWidth) * item.shape.scale.x()));
    write(widgets.heightEdit, shownNumber(double(item.baseHeight) * item.shape.scale.y()));
    write(widgets.widthPercentEdit, shownNumber(item.shape.scale.x() * 100.0));
    write(widgets.heightPercentEdit, shownNumber(item.shape.scale.y() * 100.0));
}

void ItemEditView::showPosition(double x, double y)
{
    if (!currentItem)
        return;
    write(widgets.topEdit, shownNumber(y));
    write(widgets.leftEdit, shownNumber(x));
}

void ItemEditView::resetItemPreview(LayoutItem* item)
{
    if (!item)
        return;
    // Going through the leaves lets the same call serve a single item and a group; a leaf without
    // a pixmap child is skipped.
    for (LayoutItem* leaf : item->leafItems()) {
        QGraphicsPixmapItem* pixmap = leaf->pixmapItem;
        if (!pixmap)
            continue;
        // Position and rotation act on top of the transform in Qt, so both are zeroed for the
        // stored transform to place the bitmap alone.
        pixmap->setPos(0.0, 0.0);
        pixmap->setRotation(0.0);
        pixmap->setTransform(leaf->pixmapTransform);
        pixmap->setPixmap(QPixmap::fromImage(leaf->loadedImage));
    }
}

void ItemEditView::updateItemPreview(LayoutItem* item)
{
    if (!item)
        return;
    // Read once, so that all leaves are rendered for the same device and material.
    const PreviewRequest request = previewRequestOf(settingsHub);
    // The completions run later, when the view may already be deleted; the QPointer is null by
    // then, which a plain `this` would not be.
    QPointer<ItemEditView> view(this);
    for (LayoutItem* leaf : item->leafItems()) {
        leaf->showBusyIndicator();
        // Puts the loaded bitmap back before the work starts, so an earlier preview is not left
        // standing while the new one is computed or if it fails.
        resetItemPreview(leaf);
        startLeafPreview(leaf, request, [view](LayoutItem* finished) {
            // Refreshes only when the finished leaf is the very item shown; otherwise the user has
            // another item, a group or nothing in the view, and that display is left alone.
            if (view && view->currentItem == finished)
                view->setItem(finished);
        });
    }
    // Shows `currentItem`, not `item`: the previewed item need not be the one in the view. With
    // none shown this just leaves the panel disabled.
    setItem(currentItem);
}

void ItemEditView::moveFromText(const QString& text, Qt::Orientation axis)
{
    const std::optional<float> number = finiteNumber(text);
    if (!currentItem || !number)
        return;
    const double position = double(*number);
    if (axis == Qt::Horizontal)
        currentItem->setX(position);
    else
        currentItem->setY(position);
    // Reads the position back from the item instead of echoing the text, so "abc" is replaced by 0
    // and the other axis is current too.
    showPosition(currentItem->pos().x(), currentItem->pos().y());
}

void ItemEditView::resizeFromText(const QString& text, Qt::Orientation axis, bool percentOfBase)
{
    const std::optional<float> number = finiteNumber(text);
    if (!currentItem || !number)
        return;
    const float base = axis == Qt::Horizontal ? currentItem->baseWidth : currentItem->baseHeight;
    // With a base of 80, a text of "150" gives 150 * 80 / 100 = 120 mm.
    const float size = percentOfBase ? *number * base / 100.0f : *number;
    // A finite percentage can still overflow here: 1e38 times a base of 80 exceeds the range of
    // float, and the item must not receive an infinite size.
    if (!std::isfinite(size))
        return;
    if (axis == Qt::Horizontal)
        currentItem->setWidth(size, keepRatio());
    else
        currentItem->setHeight(size, keepRatio());
    // Rewrites all four size fields, because keeping the ratio changes the other axis as well.
    showSize(*currentItem);
}

bool ItemEditView::keepRatio() const
{
    return widgets.keepRatioCheck->checkState() == Qt::Checked;
}

void ItemEditView::slotUpdateItemPreview()
{
    updateItemPreview(currentItem);
}

void ItemEditView::slotResetItemPreview()
{
    resetItemPreview(currentItem);
}

void ItemEditView::slotFitToBed()
{
    LayoutItem* item = currentItem;
    if (!item || !scene || !commandProcessor)
        return;
    // Created before the first change and finished after the last one, so that the command
    // brackets the whole fit; a change made outside the two calls would not belong to the undo
    // step.
    auto change = std::make_shared<ItemChangeCommand>(scene, item);
    item->setY(0.0);
    item->setX(0.0);
    item->shape.rotation = 0.0f;
    item->applyShapeTransform();
    const bool keep = keepRatio();
    const QSize bed = scene->bedSize();
    const float height = item->setWidth(float(bed.width()), keep);
    // setWidth returns the height that results. With keep-ratio on a 300 x 200 bed, a 100 x 50
    // item becomes 300 x 150 and stays so, while a 100 x 100 item would become 300 high, so it is
    // set to 200 and its width shrinks to 200 with it. Without keep-ratio the height is 200 in
    // both cases.
    item->setHeight(keep && height <= float(bed.height()) ? height : float(bed.height()), keep);
    change->finish();
    setItem(item);
    // The item has already been changed above, so false is passed here, unlike for the job moves
    // of the context menu, which have not been made when they are handed over.
    commandProcessor->execute(change, false);
}

void ItemEditView::slotOverwriteMatchedChanged(int val)
{
    if (!currentItem)
        return;
    currentItem->overwriteMatched = isOn(val);
    // Clearing the flag makes this call replace the item's settings with the resolved ones at
    // once; setting it keeps them as they are and enables the settings panel.
    setItem(currentItem);
}

void ItemEditView::slotRasterizeItemChanged(int val)
{
    if (!currentItem)
        return;
    currentItem->settings.rasterize = isOn(val);
    // Switching on does not start a preview; that takes slotUpdateItemPreview.
    if (!currentItem->settings.rasterize)
        resetItemPreview(currentItem);
    setItem(currentItem);
}

void ItemEditView::slotRasterizationModeChanged(int index)
{
    if (!currentItem)
        return;
    // Goes to the item alone, unlike the dithering mode, texture filter and inversion, which are
    // written to the whole subtree.
    currentItem->settings.rasterizationMode = index;
    setItem(currentItem);
}

void ItemEditView::slotDitheringModeChanged(int index)
{
    if (!currentItem)
        return;
    forSubtree(currentItem, [index](LayoutItem& part) { part.settings.ditheringMode = index; });
    setItem(currentItem);
}

void ItemEditView::slotTextureFilterChanged(int index)
{
    if (!currentItem)
        return;
    forSubtree(currentItem, [index](LayoutItem& part) { part.settings.textureFilter = index; });
    setItem(currentItem);
}

void ItemEditView::slotAlsoCutItemChanged(int val)
{
    if (!currentItem)
        return;
    currentItem->settings.alsoCut = isOn(val);
    setItem(currentItem);
}

void ItemEditView::slotRasterInvertColorsChanged(int val)
{
    if (!currentItem)
        return;
    const bool invert = isOn(val);
    forSubtree(currentItem, [invert](LayoutItem& part) { part.settings.invertColors = invert; });
    setItem(currentItem);
}

// There is no setItem call here or in slotSpeedChanged: the spin box already shows the value and
// no other widget depends on it.
void ItemEditView::slotPowerChanged(int val)
{
    if (currentItem)
        currentItem->settings.power = val;
}

void ItemEditView::slotSpeedChanged(int val)
{
    if (currentItem)
        currentItem->settings.speed = val;
}

void ItemEditView::slotFrequencyChanged(QString val)
{
    // This test only turns away text such as "inf", which leaves the frequency as it was. The
    // value itself is read as an int below, so "20000" gives 20000 while "12.5" and "3000000000"
    // pass the test and give 0.
    if (!currentItem || !finiteNumber(val))
        return;
    currentItem->settings.frequency = val.toInt(nullptr, 10);
}

void ItemEditView::slotTopChanged(QString val)
{
    moveFromText(val, Qt::Vertical);
}

void ItemEditView::slotLeftChanged(QString val)
{
    moveFromText(val, Qt::Horizontal);
}

void ItemEditView::slotWidthChanged(QString val)
{
    resizeFromText(val, Qt::Horizontal, false);
}

void ItemEditView::slotHeightChanged(QString val)
{
    resizeFromText(val, Qt::Vertical, false);
}

void ItemEditView::slotWidthPercentChanged(QString val)
{
    resizeFromText(val, Qt::Horizontal, true);
}

void ItemEditView::slotHeightPercentChanged(QString val)
{
    resizeFromText(val, Qt::Vertical, true);
}

void ItemEditView::slotRotationChanged(QString val)
{
    const std::optional<float> rotation = finiteNumber(val);
    if (!currentItem || !rotation)
        return;
    // Stored as typed, without reducing it to one turn, so 450 stays 450. The shape has to be
    // updated before it is applied, and the field is not rewritten while the user types.
    currentItem->shape.rotation = *rotation;
    currentItem->applyShapeTransform();
}
