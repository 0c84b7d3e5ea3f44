// What a layout item needs from the bed-view scene it is in, without knowing
// the scene's class (the scene includes the items, not the other way round):
// the scene its recorded commands name, the grid step Shift snaps to, and
// where to say that it is being destroyed while a job holds it. The bed-view
// scene installs the source when it is built; replaceable, so tests can pin a
// step.
#pragma once

#include <functional>

class LayoutItem;
class PrintViewScene;
class QGraphicsScene;

struct SceneLink {
    PrintViewScene* layoutScene = nullptr; // null when the scene is no bed-view scene
    double snapStepMm = 0.0;               // meaningful only with a layoutScene
    // Unregisters `item`, which is being destroyed, from the job of layoutScene
    // that holds it; null without a layoutScene.
    void (*forgetDestroyedItem)(PrintViewScene* scene, LayoutItem* item) = nullptr;
};

// What the installed source says of `scene`; an empty link for a null scene
// or while no source is installed.
SceneLink sceneLinkOf(QGraphicsScene* scene);

// Installs `source`, which is never called with a null scene; an empty
// function removes it.
void setSceneLinkSource(std::function<SceneLink(QGraphicsScene*)> source);
