// The stand-in host's item edit view: the view's widgets laid out in one
// panel (size and place of the item, then its laser settings, then its raster
// options and preview), with only user edits reaching the view's slots: the
// spin boxes' values (the view writes them with signals blocked), the check
// boxes' clicks, the combo boxes' activations and the text fields'
// editingFinished, so one edit of a field is one command.
#pragma once

class CommandProcessor;
class ItemEditView;
class PrintViewScene;
class QWidget;
class SettingsHub;

namespace host {

// A new edit view, a child of `parent`, that edits items of `scene`. Power
// and speed take whole numbers 0 to 100; the combo boxes list the raster
// modes, dithering modes and texture filters in the order of their values.
ItemEditView* buildHostEditView(PrintViewScene* scene, SettingsHub* settingsHub, CommandProcessor* commandProcessor,
                                QWidget* parent);

} // namespace host
