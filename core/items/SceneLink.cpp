// The replaceable source of what a layout item reads from its scene.
#include "items/SceneLink.h"

namespace {

std::function<SceneLink(QGraphicsScene*)>& installedSource()
{
    static std::function<SceneLink(QGraphicsScene*)> source;
    return source;
}

} // namespace

SceneLink sceneLinkOf(QGraphicsScene* scene)
{
    const auto& source = installedSource();
    if (!scene || !source)
        return {};
    return source(scene);
}

void setSceneLinkSource(std::function<SceneLink(QGraphicsScene*)> source)
{
    installedSource() = std::move(source);
}
