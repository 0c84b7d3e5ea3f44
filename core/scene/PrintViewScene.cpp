// Job and item registries, selection and grid snap step of the bed-view
// scene; job navigation is in JobNavigation.cpp.
#include "scene/PrintViewScene.h"

#include "items/LayoutItem.h"
#include "items/SceneLink.h"
#include "scene/JobNavigation.h"
#include "scene/PrintJob.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>

namespace {

// Tracks which job holds an item, which grid cell holds a job and which job is shown. Item calls
// look up the job id recorded in itemJobs and hand the work to that PrintJob. A record survives
// removeItem, so an item added again returns to its former job if that still exists. Destroyed
// items are reported back through the link set up in the constructor and are matched by their bed
// instead of the record. Changes to the jobs end in showJob, which sets the scene rectangle and
// refreshes the navigation.
void forgetDestroyedItem(PrintViewScene* scene, LayoutItem* item)
{
    scene->forgetDestroyedItem(item);
}

SceneLink linkOfScene(QGraphicsScene* scene)
{
    // The cast yields null for a null scene or another scene class, which then gets an empty link.
    // The snap step is the value at the time of the call.
    auto* printScene = qobject_cast<PrintViewScene*>(scene);
    if (!printScene)
        return {};
    return {printScene, printScene->snapStep(), forgetDestroyedItem};
}

// value + 1, or value itself at INT_MAX.
int saturatingIncrement(int value)
{
    return value == std::numeric_limits<int>::max() ? value : value + 1;
}

} // namespace

std::size_t PrintViewScene::CellHash::operator()(const Cell& cell) const noexcept
{
    const auto column = std::uint64_t(std::uint32_t(cell.first));
    // Going through 32 bits first stops a negative row from sign-extending over the column bits;
    // otherwise (0, -1) and (1, -1) would give the same key.
    const auto row = std::uint64_t(std::uint32_t(cell.second));
    return std::hash<std::uint64_t>()((column << 32) | row);
}

PrintViewScene::PrintViewScene(QObject* parent)
    : QGraphicsScene(parent)
{
    setSceneLinkSource(linkOfScene);
}

PrintViewScene::~PrintViewScene()
{
    // The jobs take their items out of this scene, so they must go while it
    // is still whole.
    jobs.clear();
}

PrintJob* PrintViewScene::findJob(int id) const
{
    const auto found = jobs.find(id);
    return found == jobs.end() ? nullptr : found->second.get();
}

PrintJob* PrintViewScene::jobOfBed(const QGraphicsRectItem* bed) const
{
    if (!bed)
        return nullptr;
    for (const auto& entry : jobs) {
        if (entry.second->bedRect == bed)
            return entry.second.get();
    }
    return nullptr;
}

PrintJob* PrintViewScene::recordedJob(int itemId) const
{
    const auto record = itemJobs.find(itemId);
    // Items without a record are looked up in job 0, the job that removeJob refuses to remove.
    return findJob(record == itemJobs.end() ? 0 : record->second);
}

void PrintViewScene::addItem(LayoutItem* item)
{
    const auto record = itemJobs.find(item->id);
    if (record != itemJobs.end()) {
        if (PrintJob* job = findJob(record->second)) {
            job->addItem(item);
            return;
        }
    }
    moveItemToJob(item, currentJobId);
}

void PrintViewScene::moveItemToJob(LayoutItem* item, int jobId)
{
    // Checked before anything is detached, so an unknown job id leaves the item where it is.
    PrintJob* target = findJob(jobId);
    if (!target)
        return;
    const auto record = itemJobs.find(item->id);
    if (record != itemJobs.end()) {
        if (PrintJob* previous = findJob(record->second))
            previous->removeItem(item);
    }
    target->addItem(item);
    // Members are recorded too, so that a later lookup by a member's own id finds this job.
    for (LayoutItem* part : item->subtreeItems())
        itemJobs[part->id] = jobId;
}

void PrintViewScene::removeItem(LayoutItem* item)
{
    if (PrintJob* job = recordedJob(item->id))
        job->removeItem(item);
}

void PrintViewScene::forgetDestroyedItem(LayoutItem* item)
{
    if (PrintJob* job = jobOfBed(item->jobArea))
        job->forgetItem(item);
}

int PrintViewScene::jobIdOfItem(const LayoutItem* item) const
{
    const auto record = itemJobs.find(item->id);
    return record == itemJobs.end() ? 0 : record->second;
}

LayoutItem* PrintViewScene::itemById(int id) const
{
    const PrintJob* job = recordedJob(id);
    return job ? job->item(id) : nullptr;
}

PrintJob* PrintViewScene::createJob(int column, int row, int id)
{
    if (id == -1) {
        id = nextJobId.load();
        // A failed exchange reloads `id` with the counter's current value, so the loop needs no
        // body.
        while (!nextJobId.compare_exchange_weak(id, saturatingIncrement(id))) {
        }
    }
    // Lifts the counter past an explicit id: with the counter at 3, id 7 moves it to 8. An id just
    // taken from the counter changes nothing.
    nextJobId.store(std::max(nextJobId.load(), saturatingIncrement(id)));
    // An existing job is returned as it stands; `column` and `row` are ignored.
    if (PrintJob* existing = findJob(id))
        return existing;
    auto created = std::make_unique<PrintJob>(id, this, commandProcessor, settingsHub, editView, device);
    PrintJob* job = created.get();
    jobs.emplace(id, std::move(created));
    job->setGridPosition(column, row);
    cellJobs[Cell(column, row)] = id;
    // Shows the current job again because the new one may fill a neighbouring cell, whose arrow
    // must then go.
    if (currentJobId != -1)
        showJob(currentJobId);
    return job;
}

void PrintViewScene::removeJob(int id)
{
    const auto found = jobs.find(id);
    if (id == 0 || found == jobs.end())
        return;
    const auto cell = cellJobs.find(Cell(found->second->gridColumn, found->second->gridRow));
    // A later job created in the same cell has taken over the entry, which must then stay.
    if (cell != cellJobs.end() && cell->second == id)
        cellJobs.erase(cell);
    jobs.erase(found);
    showJob(0);
}

PrintJob* PrintViewScene::currentJob() const
{
    return findJob(currentJobId);
}

QList<int> PrintViewScene::jobIds() const
{
    QList<int> ids;
    ids.reserve(int(jobs.size()));
    for (const auto& entry : jobs)
        ids.append(entry.first);
    return ids;
}

int& PrintViewScene::jobIdAt(int column, int row)
{
    const auto found = cellJobs.find(Cell(column, row));
    // Unlike operator[], this adds no entry for an empty cell. All empty cells share noJobId, so
    // writing through that reference would change the answer for each of them.
    return found == cellJobs.end() ? noJobId : found->second;
}

bool PrintViewScene::isCellOccupied(int dx, int dy) const
{
    const PrintJob* job = currentJob();
    if (!job)
        return false;
    const auto found = cellJobs.find(Cell(job->gridColumn + dx, job->gridRow + dy));
    return found != cellJobs.end() && found->second != -1;
}

QSize PrintViewScene::bedSize() const
{
    return QSize(device.bedWidth, device.bedHeight);
}

double PrintViewScene::snapStep() const
{
    const double zoom = viewScale.first;
    double step = 50.0;
    // An infinite zoom would keep the loop below dividing until the step reached zero.
    if (!std::isfinite(zoom))
        return step;
    // At zoom 3 a step of 50 spans 150, so it drops to 10, spanning 30. At zoom 1 it stays 50.
    while (zoom * step > 100.0)
        step /= 5.0;
    return step;
}

QList<LayoutItem*> PrintViewScene::selectedLayoutItems() const
{
    QList<LayoutItem*> result;
    for (QGraphicsItem* selected : selectedItems()) {
        if (auto* item = qgraphicsitem_cast<LayoutItem*>(selected))
            result.append(item);
    }
    // Qt returns selected items in no particular order; sorting by id makes the result repeatable.
    std::stable_sort(result.begin(), result.end(), [](const LayoutItem* a, const LayoutItem* b) { return a->id < b->id; });
    return result;
}

void PrintViewScene::selectItems(QList<LayoutItem*> items)
{
    for (LayoutItem* item : items)
        item->setSelected(true);
}

int PrintViewScene::assignItemId(int requested)
{
    // The counter advances even for a requested id: from 4, a request for 9 returns 9 and leaves
    // 10, and the next -1 returns 11. Whether a requested id is taken is not checked here.
    nextItemId = std::max(saturatingIncrement(nextItemId), saturatingIncrement(requested));
    return requested != -1 ? requested : nextItemId;
}

void PrintViewScene::showJob(int id)
{
    const PrintJob* job = findJob(id);
    if (!job)
        return;
    // Set before showJobNavigation, which picks the arrows from the current job's neighbours.
    currentJobId = id;
    const QRectF bedMm(job->bedPos(), QSizeF(device.bedWidth, device.bedHeight));
    setSceneRect(bedMm);
    showJobNavigation(*this, bedMm, *job);
    // A null rectangle stands for the whole scene.
    invalidate(QRectF(), QGraphicsScene::AllLayers);
}
