// The stand-in host's set-up of the bed-view scene.
#include "HostScene.h"

#include "HostEditView.h"

#include "device/DeviceUnits.h"
#include "tasks/ProgressDialog.h"
#include "view/ItemEditView.h"

#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace host {

namespace {

constexpr int kArrowSizePx = 25;
constexpr QSize kJobHeaderSize(60, 20);
constexpr QSize kJobNameSize(120, 20);

// Wraps `widget` in a proxy that the scene owns, and the proxy in turn owns the widget, so
// `widget` must have no parent. Naming QGraphicsScene picks the base class's addWidget whatever
// PrintViewScene declares. Overlays start hidden.
QGraphicsProxyWidget* addOverlay(PrintViewScene& scene, QWidget* widget)
{
    QGraphicsProxyWidget* overlay = scene.QGraphicsScene::addWidget(widget);
    overlay->setVisible(false);
    return overlay;
}

// Sets only name, power and speed; the other settings keep the defaults of LaserProfile.
LaserProfile profile(const char* name, double power, double speed)
{
    LaserProfile profile;
    profile.name = QString::fromUtf8(name);
    profile.settings.power = power;
    profile.settings.speed = speed;
    return profile;
}

// Stock the engraver takes, in the colours the raster preview paints it.
std::vector<Material> engraverMaterials()
{
    return {
        {QColor(226, 196, 150), QColor(92, 52, 24)}, // birch plywood
        {QColor(38, 44, 58), QColor(222, 224, 228)}, // anodised aluminium
        {QColor(20, 20, 20), QColor(190, 190, 190)}, // black acrylic
    };
}

// Expects an empty hub: the current indices are set to 0, which means the entry added here only if
// it is the first.
void fillSettings(SettingsHub& hub, const Lumbra::Drivers::DeviceDescription& device, LaserProfileModel& profiles)
{
    DeviceEntry entry;
    entry.name = QString::fromStdString(device.name);
    entry.materialGroup = QString::fromUtf8(kEngraverMaterialGroup);
    entry.resolution = Lumbra::Job::kEngraverDotsPerInch;
    entry.driverInfo.device = device;
    // push_back stores a copy, so the entry must be complete by now; later changes to `entry`
    // would not reach the hub.
    hub.devices.push_back(entry);
    // Filed under the same group name the device entry carries, which is what links the device to
    // its materials.
    hub.materials.insert(entry.materialGroup, engraverMaterials());
    hub.currentDeviceIndex = 0;
    hub.currentMaterialIndex = 0;
    profiles.appendProfile(profile("Cut", 100.0, 10.0));
    profiles.appendProfile(profile("Engrave", 60.0, 80.0));
    profiles.appendProfile(profile("Mark", 20.0, 100.0));
}

} // namespace

Lumbra::Drivers::DeviceDescription engraverDevice()
{
    Lumbra::Drivers::DeviceDescription device;
    device.name = "Korrin Vexa";
    device.bedWidth = 610;
    device.bedHeight = 520;
    return device;
}

HostScene::HostScene(const Lumbra::Drivers::DeviceDescription& device)
{
    // The hub and the scene receive plain pointers to sibling members, which is why a HostScene
    // can be neither copied nor moved.
    settingsHub.propertyModel = &propertyModel;
    settingsHub.profileModel = &profileModel;
    settingsHub.mappingModel = &mappingModel;
    fillSettings(settingsHub, device, profileModel);
    editView = buildHostEditView(&scene, &settingsHub, &commandProcessor, &window);

    // -1 stands for no job, distinct from job 0, and is the current id until showJob below.
    scene.noJobId = -1;
    scene.currentJobId = -1;
    scene.commandProcessor = &commandProcessor;
    scene.settingsHub = &settingsHub;
    scene.editView = editView;
    scene.parentWidget = &window;
    scene.progressDialog = new ProgressDialog(&window);
    scene.device = device;

    // Button k shows glyph k, so both arrays must keep the same order. The first button is also
    // kept as arrowWidget.
    for (std::size_t k = 0; k < scene.arrows.size(); ++k) {
        auto* button = new QToolButton;
        button->setText(QString::fromUtf8(PrintViewScene::arrowGlyphs[k]));
        button->setFixedSize(kArrowSizePx, kArrowSizePx);
        scene.arrows[k] = addOverlay(scene, button);
        if (k == 0)
            scene.arrowWidget = button;
    }
    auto* header = new QLabel(QStringLiteral("Job:"));
    header->setFixedSize(kJobHeaderSize);
    scene.jobHeaderWidget = header;
    scene.jobHeaderOverlay = addOverlay(scene, header);
    scene.jobNameEdit = new QLineEdit;
    scene.jobNameEdit->setFixedSize(kJobNameSize);
    scene.jobNameOverlay = addOverlay(scene, scene.jobNameEdit);

    // Left until last, so the job is created and shown with the hub, edit view, device and
    // overlays already in place.
    scene.createJob(0, 0, 0);
    scene.showJob(0);
}

// Nothing is deleted by hand: the edit view is a child of `window`, which is the first member and
// so is destroyed last.
HostScene::~HostScene() = default;

} // namespace host
