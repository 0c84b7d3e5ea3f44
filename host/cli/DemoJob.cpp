// The demonstration design and its assembly.
#include "DemoJob.h"

#include "BedJobAssembly.h"
#include "HostScene.h"
#include "LeafEngraving.h"

#include "device/DeviceUnits.h"
#include "records/PrintShape.h"

#include <QBuffer>
#include <QImage>

namespace host {
namespace {

// A bitmap whose grey falls from white at the left to black at the right,
// so the levels burned rise across the square.
QString rampUri()
{
    // The image is one pixel high. Dividing by width - 1 = 99 makes both ends exact: x = 0 gives
    // 255, x = 50 gives 255 - 128 = 127 and x = 99 gives 0.
    QImage ramp(100, 1, QImage::Format_Grayscale8);
    for (int x = 0; x < ramp.width(); ++x)
        ramp.scanLine(0)[x] = uchar(255 - x * 255 / (ramp.width() - 1));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ramp.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
}

// The first corner is repeated at the end, which closes the polyline. hasSettings is already set
// here, so the caller has to fill in the settings.
PrintShape square(double leftMm, double topMm, double sizeMm)
{
    PrintShape shape;
    shape.position = QPointF(leftMm, topMm);
    shape.outlines = {{{0, 0}, {sizeMm, 0}, {sizeMm, sizeMm}, {0, sizeMm}, {0, 0}}};
    shape.color = Qt::black;
    shape.hasSettings = true;
    return shape;
}

} // namespace

HostJob demoJob()
{
    HostScene hostScene;
    // The grey square spans 12.5 to 17.5 mm and the outline 10 to 20 mm, which leaves 2.5 mm
    // between them on each side.
    PrintShape levels = square(12.5, 12.5, 5.0);
    levels.imageUri = rampUri();
    levels.settings.rasterizationMode = PrintSettings::Levels;
    levels.settings.power = 60;
    levels.settings.speed = 100;
    PrintShape outline = square(10.0, 10.0, 10.0);
    outline.settings.power = 80;
    outline.settings.speed = 20;
    hostScene.scene.createItems(levels, false);
    hostScene.scene.createItems(outline, false);
    AssembledJob assembled = assembleBedJob(*hostScene.scene.findJob(0), hubResolver(hostScene.settingsHub),
                                            float(Lumbra::Job::kEngraverDotsPerInch),
                                            {"layouthost demo", "001", "layouthost"});
    // A member of a local object is not moved implicitly on return; without std::move this would
    // ask for a copy.
    return std::move(assembled.device);
}

} // namespace host
