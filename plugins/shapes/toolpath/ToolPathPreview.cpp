// The preview drawing of planned vector commands.
#include "ToolPathPreview.h"

#include "device/DeviceUnits.h"

#include <QPointF>

#include <vector>

using Lumbra::Job::VectorCommand;

namespace {

// Converts planned commands from dots back to millimetres and strings them into coloured
// polylines. previewShape walks the list once, carrying the last point and the last move type from
// command to command, and begins a new polyline when the type changes.
PrintShape polylineStartingAt(QPointF point, QColor colour)
{
    PrintShape polyline;
    polyline.penWidth = 1.0f;
    polyline.color = colour;
    polyline.outlines.push_back(std::vector<QPointF>{point});
    return polyline;
}

// A travel move or a cut: the commands that draw, unlike settings changes.
bool isMoveOrCut(std::int32_t type)
{
    return type == VectorCommand::MoveTo || type == VectorCommand::LineTo;
}

} // namespace

QColor travelColour()
{
    return QColor::fromRgbF(0.2, 0.1, 1.0, 0.5);
}

QColor cutColour()
{
    return QColor::fromRgbF(1.0, 0.1, 0.2, 0.5);
}

SettingsResolver previewSettings()
{
    return [](PrintShape, int, PrintSettings, bool) { return PrintSettings{}; };
}

PrintShape previewShape(const QList<VectorCommand>& commands, double dpi)
{
    PrintShape result;
    QPointF last(0.0, 0.0);
    // Starting as MoveTo lets a leading MoveTo extend the first travel polyline instead of opening
    // a second one.
    std::int32_t previousType = VectorCommand::MoveTo;
    PrintShape current = polylineStartingAt(last, travelColour());
    for (const VectorCommand& command : commands) {
        if (!isMoveOrCut(command.type))
            continue;
        // Must run while last still holds the previous end point, so that neighbouring polylines
        // join. MoveTo A, LineTo B, LineTo C, MoveTo D gives travel origin-A, cut A-B-C and travel
        // C-D.
        if (command.type != previousType) {
            result.children.push_back(current);
            current = polylineStartingAt(last, command.type == VectorCommand::MoveTo ? travelColour() : cutColour());
        }
        last = QPointF(command.a * Lumbra::Job::kMillimetresPerInch / dpi, command.b * Lumbra::Job::kMillimetresPerInch / dpi);
        current.outlines.front().push_back(last);
        previousType = command.type;
    }
    // The loop stores a polyline only when the next one begins, so the final one is added here.
    result.children.push_back(std::move(current));
    return result;
}
