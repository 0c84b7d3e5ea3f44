// The widgets of the item edit view, built and laid out by the host. The
// view writes them (with their signals blocked) and reads the keep-ratio
// check box; the host connects their user-edit signals to the view's slots.
// None is owned by the view; every pointer must be set.
#pragma once

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;

struct ItemEditWidgets {
    QSpinBox* powerSpin = nullptr;
    QSpinBox* speedSpin = nullptr;
    QLineEdit* frequencyEdit = nullptr;
    QLineEdit* widthEdit = nullptr;         // millimetres
    QLineEdit* heightEdit = nullptr;        // millimetres
    QLineEdit* topEdit = nullptr;           // position y on the bed, millimetres
    QLineEdit* leftEdit = nullptr;          // position x on the bed, millimetres
    QLineEdit* widthPercentEdit = nullptr;  // percent of the unscaled width
    QLineEdit* heightPercentEdit = nullptr; // percent of the unscaled height
    QWidget* panel = nullptr;               // everything; disabled while no item is shown
    QWidget* settingsPanel = nullptr;       // enabled while the item's own settings win
    QWidget* rasterPanel = nullptr;         // enabled while the item is rasterized
    QWidget* previewControlA = nullptr;     // enabled while no preview of the item runs
    QWidget* previewControlB = nullptr;     // likewise
    QAbstractButton* rasterizeCheck = nullptr;
    QAbstractButton* alsoCutCheck = nullptr;
    QAbstractButton* invertColorsCheck = nullptr;
    QAbstractButton* overwriteMatchedCheck = nullptr;
    QCheckBox* keepRatioCheck = nullptr;
    QComboBox* rasterizationModeCombo = nullptr; // index = PrintSettings::rasterizationMode
    QComboBox* ditheringModeCombo = nullptr;     // index = PrintSettings::ditheringMode
    QComboBox* textureFilterCombo = nullptr;     // index = PrintSettings::textureFilter
    QLineEdit* rotationEdit = nullptr;           // degrees
};
