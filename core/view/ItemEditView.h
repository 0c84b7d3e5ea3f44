// The side panel that shows and edits one layout item: its laser settings,
// its size in millimetres and percent, its position on the bed and its
// rotation, fitting it to the bed, and its raster preview.
//
// Position fields show and set the item's position on its bed (pos(): for a
// top-level item, millimetres from the bed's top-left corner). Numbers are
// shown with six significant digits, the frequency as a whole number. Every
// write the view makes to its widgets is made with their signals blocked, so
// showing an item records no command and changes nothing through the
// widgets' connections. Text fields take text as QString::toFloat reads it
// (text that is no number gives 0), except that text reading as a number
// that is not finite ("nan", "inf", 1e39) is ignored.
//
// The slots act on the item shown and do nothing while none is shown. Moves
// and resizes through them are recorded by the item itself; the other
// changes are not recorded. GUI thread only.
#pragma once

#include "view/ItemEditWidgets.h"

#include <QString>
#include <QWidget>

class CommandProcessor;
class LayoutItem;
class PrintViewScene;
class SettingsHub;

class ItemEditView : public QWidget {
    Q_OBJECT
public:
    // `scene` gives the bed size and names the fit-to-bed command, `hub`
    // resolves mapped settings and gives the preview's device and material,
    // `commandProcessor` receives the fit-to-bed command. None is owned; all
    // must outlive the view. The view starts with no item shown.
    ItemEditView(const ItemEditWidgets& widgets, PrintViewScene* scene, SettingsHub* settingsHub,
                 CommandProcessor* commandProcessor, QWidget* parent = nullptr);
    ~ItemEditView() override;

    // Shows `item`, or disables the panel for null (the widgets keep their
    // contents). An item whose own settings do not win (overwriteMatched
    // clear) first takes the settings the hub resolves for it (outside a
    // group), which always have rasterize off.
    void setItem(LayoutItem* item);
    // Writes x to the left and y to the top field while an item is shown.
    void showPosition(double x, double y);
    // Puts the loaded bitmap back on every leaf of `item`: the pixmap child
    // at (0, 0), rotation 0, its transform as created.
    void resetItemPreview(LayoutItem* item);
    // Starts the raster preview of every leaf of `item` (ItemRasterPreview.h)
    // and shows the item shown again, so its preview controls follow.
    void updateItemPreview(LayoutItem* item);

    PrintViewScene* scene;
    SettingsHub* settingsHub;
    CommandProcessor* commandProcessor;
    LayoutItem* currentItem = nullptr;
    ItemEditWidgets widgets;

public slots:
    void slotUpdateItemPreview();
    void slotResetItemPreview();
    // Unrotated, at the bed's origin and as wide as the bed; with keep-ratio
    // as tall as its proportions allow within the bed, else as tall as the
    // bed. Recorded as one ItemChangeCommand, undone in one step.
    void slotFitToBed();
    // The check-box slots take a Qt::CheckState: Qt::Checked is on.
    void slotOverwriteMatchedChanged(int val);
    // Turning rasterization off also resets the preview.
    void slotRasterizeItemChanged(int val);
    void slotRasterizationModeChanged(int index);
    // Dithering mode, texture filter and inversion go to the item and every
    // item below it.
    void slotDitheringModeChanged(int index);
    void slotTextureFilterChanged(int index);
    void slotAlsoCutItemChanged(int val);
    void slotRasterInvertColorsChanged(int val);
    void slotPowerChanged(int val);
    void slotSpeedChanged(int val);
    // A whole number; other text gives 0.
    void slotFrequencyChanged(QString val);
    void slotTopChanged(QString val);
    void slotLeftChanged(QString val);
    // The four size slots resize (keeping the ratio while keep-ratio is
    // checked) and show the size the item then has.
    void slotWidthChanged(QString val);
    void slotHeightChanged(QString val);
    void slotWidthPercentChanged(QString val);
    void slotHeightPercentChanged(QString val);
    void slotRotationChanged(QString val);

private:
    // Moves the item along `axis` to the position the text gives.
    void moveFromText(const QString& text, Qt::Orientation axis);
    // Resizes the item along `axis` to the size the text gives, in
    // millimetres or in percent of the unscaled size.
    void resizeFromText(const QString& text, Qt::Orientation axis, bool percentOfBase);
    bool keepRatio() const;
    void showSettings(const LayoutItem& item);
    void showSize(const LayoutItem& item);
};
