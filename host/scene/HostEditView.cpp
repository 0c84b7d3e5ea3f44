// The widgets, layout and connections of the host's item edit view.
#include "HostEditView.h"

#include "view/ItemEditView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace host {
namespace {

constexpr int kPanelWidthPx = 340;

// The buttons that are no field of the view but call its slots.
struct EditButtons {
    QPushButton* fitToBed = nullptr;
    // Both preview buttons are also handed to the view, as previewControlA and previewControlB;
    // fitToBed is known only to this struct.
    QPushButton* preview = nullptr;
    QPushButton* resetPreview = nullptr;
};

// Used for power and speed. The range is set before anything is connected, so setting it up calls
// no slot.
QSpinBox* percentSpin(QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    // The box clamps to these limits, so the connected slots receive nothing outside 0 to 100.
    spin->setRange(0, 100);
    // One value per finished entry, not one per keystroke.
    spin->setKeyboardTracking(false);
    return spin;
}

// The index of an entry is the number the view's slot receives, so the order of `choices` carries
// meaning: inserting or moving an entry changes what the later ones select.
QComboBox* choiceCombo(const QStringList& choices, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(choices);
    return combo;
}

// Puts two widgets side by side in one form field. The layout makes both of them children of
// `row`, whatever parent they were created with. The zero margins keep the pair in line with the
// single fields of the form.
QWidget* pair(QWidget* first, QWidget* second, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(first);
    layout->addWidget(second);
    return row;
}

// Creates the size, place and rotation fields and records them in `w`, and the fit button in
// `buttons`. It has to run before the view is constructed from `w` and before connectUserEdits
// reads either struct.
QGroupBox* placementGroup(ItemEditWidgets& w, EditButtons& buttons, QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Item"), parent);
    auto* form = new QFormLayout(group);
    w.widthEdit = new QLineEdit(group);
    w.heightEdit = new QLineEdit(group);
    w.widthPercentEdit = new QLineEdit(group);
    w.heightPercentEdit = new QLineEdit(group);
    w.leftEdit = new QLineEdit(group);
    w.topEdit = new QLineEdit(group);
    w.rotationEdit = new QLineEdit(group);
    w.keepRatioCheck = new QCheckBox(QStringLiteral("Keep ratio"), group);
    // Set before any connection exists. This box is not connected in connectUserEdits at all; the
    // view gets it only through `w`.
    w.keepRatioCheck->setChecked(true);
    buttons.fitToBed = new QPushButton(QStringLiteral("Fit to bed"), group);
    form->addRow(QStringLiteral("Size (mm)"), pair(w.widthEdit, w.heightEdit, group));
    form->addRow(QStringLiteral("Size (%)"), pair(w.widthPercentEdit, w.heightPercentEdit, group));
    form->addRow(QString(), w.keepRatioCheck);
    form->addRow(QStringLiteral("Left, top (mm)"), pair(w.leftEdit, w.topEdit, group));
    form->addRow(QStringLiteral("Rotation (\u00b0)"), w.rotationEdit);
    form->addRow(QString(), buttons.fitToBed);
    return group;
}

// Builds the raster options as one widget, which laserGroup places inside its settings. Margins
// are zero because the panel sits within another form and would otherwise be indented twice.
QWidget* rasterPanel(ItemEditWidgets& w, EditButtons& buttons, QWidget* parent)
{
    auto* panel = new QWidget(parent);
    auto* form = new QFormLayout(panel);
    form->setContentsMargins(0, 0, 0, 0);
    // Position is value here: "One bit per dot" is reported as 0 and "Levels 0 to 100" as 1.
    // Likewise the dithering list below runs from 0 for "Threshold" to 3 for "Random".
    w.rasterizationModeCombo =
        choiceCombo({QStringLiteral("One bit per dot"), QStringLiteral("Levels 0 to 100")}, panel);
    w.ditheringModeCombo = choiceCombo({QStringLiteral("Threshold"), QStringLiteral("Ordered 8 \u00d7 8"),
                                        QStringLiteral("Error diffusion"), QStringLiteral("Random")},
                                       panel);
    w.textureFilterCombo = choiceCombo({QStringLiteral("Nearest"), QStringLiteral("Bilinear")}, panel);
    w.invertColorsCheck = new QCheckBox(QStringLiteral("Invert colours"), panel);
    buttons.preview = new QPushButton(QStringLiteral("Preview"), panel);
    buttons.resetPreview = new QPushButton(QStringLiteral("Show bitmap"), panel);
    w.previewControlA = buttons.preview;
    w.previewControlB = buttons.resetPreview;
    form->addRow(QStringLiteral("Raster mode"), w.rasterizationModeCombo);
    form->addRow(QStringLiteral("Dithering"), w.ditheringModeCombo);
    form->addRow(QStringLiteral("Texture filter"), w.textureFilterCombo);
    form->addRow(QString(), w.invertColorsCheck);
    // Added without a label, so the two buttons span both columns of the form.
    form->addRow(pair(buttons.preview, buttons.resetPreview, panel));
    w.rasterPanel = panel;
    return panel;
}

// Two levels of nesting matter here: the raster panel lies inside `settings`, so hiding or
// disabling the settings panel takes the raster options with it, while the "Own settings over
// mappings" box lies outside and stays usable.
QGroupBox* laserGroup(ItemEditWidgets& w, EditButtons& buttons, QWidget* parent)
{
    auto* group = new QGroupBox(QStringLiteral("Laser"), parent);
    auto* layout = new QVBoxLayout(group);
    w.overwriteMatchedCheck = new QCheckBox(QStringLiteral("Own settings over mappings"), group);
    // Goes into the group's own layout, not into `settings`, so that it does not follow the state
    // of the settings panel.
    layout->addWidget(w.overwriteMatchedCheck);
    auto* settings = new QWidget(group);
    auto* form = new QFormLayout(settings);
    form->setContentsMargins(0, 0, 0, 0);
    w.powerSpin = percentSpin(settings);
    w.speedSpin = percentSpin(settings);
    w.frequencyEdit = new QLineEdit(settings);
    w.alsoCutCheck = new QCheckBox(QStringLiteral("Also cut"), settings);
    w.rasterizeCheck = new QCheckBox(QStringLiteral("Rasterize"), settings);
    form->addRow(QStringLiteral("Power (%)"), w.powerSpin);
    form->addRow(QStringLiteral("Speed (%)"), w.speedSpin);
    form->addRow(QStringLiteral("Frequency"), w.frequencyEdit);
    form->addRow(QString(), w.alsoCutCheck);
    form->addRow(QString(), w.rasterizeCheck);
    form->addRow(rasterPanel(w, buttons, settings));
    w.settingsPanel = settings;
    layout->addWidget(settings);
    return group;
}

// Text fields report their text once the edit is finished.
void onFinished(QLineEdit* edit, ItemEditView* view, void (ItemEditView::*slot)(QString))
{
    // `view` is the context object, so the connection ends when the view is destroyed. The lambda
    // copies the pointers and reads the text only when the signal arrives, so the slot gets the
    // finished entry.
    QObject::connect(edit, &QLineEdit::editingFinished, view, [edit, view, slot] { (view->*slot)(edit->text()); });
}

// Check boxes report their state when the user clicks them.
void onClicked(QAbstractButton* check, ItemEditView* view, void (ItemEditView::*slot)(int))
{
    // clicked is not emitted by setChecked, so a state the program writes does not come back as an
    // edit. The bool is turned into the Qt::CheckState number the slot takes: ticked gives 2,
    // cleared gives 0.
    QObject::connect(check, &QAbstractButton::clicked, view,
                     [view, slot](bool checked) { (view->*slot)(int(checked ? Qt::Checked : Qt::Unchecked)); });
}

// activated fires when the user picks an entry, not on setCurrentIndex, so showing another item's
// values causes no command. QOverload selects the signal form that carries the index.
void onActivated(QComboBox* combo, ItemEditView* view, void (ItemEditView::*slot)(int))
{
    QObject::connect(combo, QOverload<int>::of(&QComboBox::activated), view, slot);
}

// Needs each of the pointers it uses filled in by placementGroup and laserGroup. A new field that
// the user can edit needs a line here as well, otherwise its changes never reach the view.
void connectUserEdits(const ItemEditWidgets& w, const EditButtons& buttons, ItemEditView* view)
{
    QObject::connect(buttons.preview, &QPushButton::clicked, view, &ItemEditView::slotUpdateItemPreview);
    QObject::connect(buttons.resetPreview, &QPushButton::clicked, view, &ItemEditView::slotResetItemPreview);
    QObject::connect(buttons.fitToBed, &QPushButton::clicked, view, &ItemEditView::slotFitToBed);
    onClicked(w.overwriteMatchedCheck, view, &ItemEditView::slotOverwriteMatchedChanged);
    onClicked(w.rasterizeCheck, view, &ItemEditView::slotRasterizeItemChanged);
    onActivated(w.rasterizationModeCombo, view, &ItemEditView::slotRasterizationModeChanged);
    onActivated(w.ditheringModeCombo, view, &ItemEditView::slotDitheringModeChanged);
    onActivated(w.textureFilterCombo, view, &ItemEditView::slotTextureFilterChanged);
    onClicked(w.alsoCutCheck, view, &ItemEditView::slotAlsoCutItemChanged);
    onClicked(w.invertColorsCheck, view, &ItemEditView::slotRasterInvertColorsChanged);
    // Unlike the other signals used here, valueChanged also fires when the program calls setValue.
    // Code that writes these two boxes must block their signals, or showing a value would count as
    // an edit.
    QObject::connect(w.powerSpin, QOverload<int>::of(&QSpinBox::valueChanged), view, &ItemEditView::slotPowerChanged);
    QObject::connect(w.speedSpin, QOverload<int>::of(&QSpinBox::valueChanged), view, &ItemEditView::slotSpeedChanged);
    onFinished(w.frequencyEdit, view, &ItemEditView::slotFrequencyChanged);
    onFinished(w.topEdit, view, &ItemEditView::slotTopChanged);
    onFinished(w.leftEdit, view, &ItemEditView::slotLeftChanged);
    onFinished(w.widthEdit, view, &ItemEditView::slotWidthChanged);
    onFinished(w.heightEdit, view, &ItemEditView::slotHeightChanged);
    onFinished(w.widthPercentEdit, view, &ItemEditView::slotWidthPercentChanged);
    onFinished(w.heightPercentEdit, view, &ItemEditView::slotHeightPercentChanged);
    onFinished(w.rotationEdit, view, &ItemEditView::slotRotationChanged);
}

} // namespace

ItemEditView* buildHostEditView(PrintViewScene* scene, SettingsHub* settingsHub, CommandProcessor* commandProcessor,
                                QWidget* parent)
{
    // The widgets are made before the view that is handed them; the view
    // then takes the panel into its own layout.
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    // Both structs are locals. The connections copy the pointers out of them, so none refers to
    // the structs after the return.
    ItemEditWidgets widgets;
    EditButtons buttons;
    widgets.panel = panel;
    layout->addWidget(placementGroup(widgets, buttons, panel));
    layout->addWidget(laserGroup(widgets, buttons, panel));
    // Takes up the spare height, so the two groups stay together at the top.
    layout->addStretch(1);

    auto* view = new ItemEditView(widgets, scene, settingsHub, commandProcessor, parent);
    auto* viewLayout = new QVBoxLayout(view);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    // Makes `panel`, created without a parent, a child of the view, which from then on deletes it
    // together with all the fields.
    viewLayout->addWidget(panel);
    view->setFixedWidth(kPanelWidthPx);
    // Comes last because the slots need the finished view; changes made to the widgets during its
    // construction pass through none of these connections.
    connectUserEdits(widgets, buttons, view);
    return view;
}

} // namespace host
