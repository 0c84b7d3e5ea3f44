// The stand-in host's bed-view scene, set up the way a host sets it up:
// command processor, settings hub with its property, profile and mapping
// models, a few laser profiles, the engraver's device entry with its
// resolution and material list, the item edit view, progress dialog, parent
// widget, device, the arrow and job-name overlays, and job 0 created and
// shown before any item is added.
#pragma once

#include "commands/CommandProcessor.h"
#include "device/DeviceDescription.h"
#include "scene/PrintViewScene.h"
#include "settings/LaserProfileModel.h"
#include "settings/PrintPropertyMappingModel.h"
#include "settings/PrintPropertyModel.h"
#include "settings/SettingsHub.h"

#include <QWidget>

class ItemEditView;

namespace host {

// The engraver's device: "Korrin Vexa", bed 610 x 520 mm.
Lumbra::Drivers::DeviceDescription engraverDevice();

// The material group of the engraver's device entry.
constexpr const char* kEngraverMaterialGroup = "Engraver stock";

class HostScene {
public:
    // Arrow overlays are 25 x 25, the job header 60 x 20. The hub's one
    // device entry (current) is `device` at the engraver's 600 dpi with the
    // materials of kEngraverMaterialGroup, the first of them current; the
    // profile model holds "Cut", "Engrave" and "Mark".
    explicit HostScene(const Lumbra::Drivers::DeviceDescription& device = engraverDevice());
    ~HostScene();
    HostScene(const HostScene&) = delete;
    HostScene& operator=(const HostScene&) = delete;

    // Declared in the order the host builds them: the scene goes first, while
    // the hub and models its jobs release property uses into still exist and
    // the edit view its jobs clear is still there; the mapping model then
    // gives its held uses back to the property model.
    QWidget window; // parent of the message boxes, the progress dialog and the edit view
    CommandProcessor commandProcessor;
    PrintPropertyModel propertyModel;
    LaserProfileModel profileModel;
    PrintPropertyMappingModel mappingModel{&propertyModel};
    SettingsHub settingsHub;
    PrintViewScene scene;
    ItemEditView* editView = nullptr; // a child of `window`
};

} // namespace host
