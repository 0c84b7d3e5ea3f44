// The stand-in host's bed-view scene, set up the way a host sets it up:
// command processor, settings hub with its property and profile models,
// progress dialog, parent widget, device, the arrow and job-name overlays,
// and job 0 created and shown before any item is added.
#pragma once

#include "commands/CommandProcessor.h"
#include "device/DeviceDescription.h"
#include "scene/PrintViewScene.h"
#include "settings/LaserProfileModel.h"
#include "settings/PrintPropertyModel.h"
#include "settings/SettingsHub.h"

#include <QWidget>

namespace host {

// The engraver's device: "Korrin Vexa", bed 610 x 520 mm.
Lumbra::Drivers::DeviceDescription engraverDevice();

class HostScene {
public:
    // Arrow overlays are 25 x 25, the job header 60 x 20.
    explicit HostScene(const Lumbra::Drivers::DeviceDescription& device = engraverDevice());
    ~HostScene();
    HostScene(const HostScene&) = delete;
    HostScene& operator=(const HostScene&) = delete;

    // Declared in the order the host builds them: the scene goes first, while
    // the hub and models its jobs release property uses into still exist.
    QWidget window; // parent of the message boxes and the progress dialog
    CommandProcessor commandProcessor;
    PrintPropertyModel propertyModel;
    LaserProfileModel profileModel;
    SettingsHub settingsHub;
    PrintViewScene scene;
};

} // namespace host
