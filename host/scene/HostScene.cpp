// The stand-in host's set-up of the bed-view scene.
#include "HostScene.h"

#include "tasks/ProgressDialog.h"

#include <QGraphicsProxyWidget>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace host {

namespace {

constexpr int kArrowSizePx = 25;
constexpr QSize kJobHeaderSize(60, 20);
constexpr QSize kJobNameSize(120, 20);

QGraphicsProxyWidget* addOverlay(PrintViewScene& scene, QWidget* widget)
{
    QGraphicsProxyWidget* overlay = scene.QGraphicsScene::addWidget(widget);
    overlay->setVisible(false);
    return overlay;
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
    settingsHub.propertyModel = &propertyModel;
    settingsHub.profileModel = &profileModel;

    scene.noJobId = -1;
    scene.currentJobId = -1;
    scene.commandProcessor = &commandProcessor;
    scene.settingsHub = &settingsHub;
    scene.parentWidget = &window;
    scene.progressDialog = new ProgressDialog(&window);
    scene.device = device;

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

    scene.createJob(0, 0, 0);
    scene.showJob(0);
}

HostScene::~HostScene() = default;

} // namespace host
