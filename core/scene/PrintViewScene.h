// The graphics scene of the bed view: a grid of jobs, the layout items inside
// them and the registries that tie them together (jobs by id, the job of
// every item id, the job of every grid cell), the current job and the
// selection. The host constructs the scene and fills its members, creates
// job 0 and shows it before items are added; job 0 is never removed.
//
// Note: addItem and removeItem take layout items and hide QGraphicsScene's;
// call QGraphicsScene::addItem / QGraphicsScene::removeItem explicitly for
// other graphics items.
//
// The lookups (findJob, jobOfBed, currentJob, jobIdAt, jobIdOfItem,
// itemById, bedSize, selectedLayoutItems) change no registry, so algorithms
// may call them from a pool thread while the GUI thread waits in the modal
// progress dialog. Code outside the scene reads the registries through them.
//
// Ownership: the scene owns its jobs (and through them their bed rectangles
// and the items on them) and, as any QGraphicsScene, every graphics item
// added to it, the overlays included (a widget embedded in an overlay goes
// with it). The other pointer members are set by the host and never deleted
// by the scene; they must outlive it.
#pragma once

#include "device/DeviceDescription.h"
#include "scene/ItemClustering.h"

#include <QGraphicsScene>
#include <QList>
#include <QSize>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

class CommandProcessor;
class ItemEditView;
class LayoutItem;
class PrintJob;
struct PrintShape;
class ProgressDialog;
class QGraphicsObject;
class QGraphicsRectItem;
class QLineEdit;
class QPainterPath;
class SettingsHub;

class PrintViewScene : public QGraphicsScene {
    Q_OBJECT
public:
    // A grid cell: (column, row).
    using Cell = std::pair<int, int>;

    // Grid offsets of the four neighbours, in the order of `arrows`: left,
    // up, right, down.
    static constexpr std::array<Cell, 4> neighbourOffsets{{{-1, 0}, {0, -1}, {1, 0}, {0, 1}}};
    // UTF-8 texts of the four arrow overlays, in the same order, for the host.
    static constexpr std::array<const char*, 4> arrowGlyphs{{"\u2190", "\u2191", "\u2192", "\u2193"}};

    explicit PrintViewScene(QObject* parent = nullptr);
    ~PrintViewScene() override;

    // Puts an item into the layout: back into the job recorded for its id
    // when that job still exists, otherwise into the current job.
    void addItem(LayoutItem* item);
    // Moves an item and everything below it into job `jobId` and records that
    // job for all their ids. Does nothing when no job has that id.
    void moveItemToJob(LayoutItem* item, int jobId);
    // Takes an item out of its recorded job (job 0 when none is recorded);
    // the record stays. An item whose recorded job is gone is in no job.
    void removeItem(LayoutItem* item);
    // Unregisters an item that is being destroyed from the job whose bed is
    // its jobArea (PrintJob::forgetItem); nothing when no job has that bed.
    // Called from the item's destructor through its scene link.
    void forgetDestroyedItem(LayoutItem* item);
    // The job recorded for the item's id; 0 when there is none (also when
    // that job is gone). The job whose bed the item lies on is
    // jobOfBed(item->jobArea).
    int jobIdOfItem(const LayoutItem* item) const;
    // The item with that id in its recorded job (job 0 when none is
    // recorded); null when that job does not hold it or no longer exists.
    LayoutItem* itemById(int id) const;

    // Creates a job in a grid cell; id -1 takes the next automatic id, an
    // explicit id lifts the counter past itself. An id that a job already has
    // returns that job unchanged. Refreshes the current job's overlays. The
    // counter stops at INT_MAX: from then on every automatic id is INT_MAX,
    // so the job of that id is returned again.
    PrintJob* createJob(int column, int row, int id);
    // Deletes a job with its items and shows job 0. Job 0 and ids that name
    // no job are left alone.
    void removeJob(int id);
    // The job of currentJobId; null when there is none.
    PrintJob* currentJob() const;
    // The job with that id; null when there is none.
    PrintJob* findJob(int id) const;
    // The job whose bed rectangle is `bed` (an item's jobArea); null for a
    // null bed or one that no job has.
    PrintJob* jobOfBed(const QGraphicsRectItem* bed) const;
    // The ids of all jobs, in no particular order.
    QList<int> jobIds() const;
    // The job id stored for a cell, or noJobId (-1). The reference stays valid
    // until that cell's job is removed. Nobody writes through it.
    int& jobIdAt(int column, int row);
    // Whether the cell of the current job moved by (dx, dy) holds a job;
    // false without a current job.
    bool isCellOccupied(int dx, int dy) const;
    // (bedWidth, bedHeight) of the device, in millimetres.
    QSize bedSize() const;
    // Grid step for snapping item positions: 50, divided by 5 while the
    // horizontal zoom times the step exceeds 100. A zoom of 0, below 0, NaN
    // or infinite gives 50.
    double snapStep() const;
    // The selected layout items in ascending item id (creation order).
    QList<LayoutItem*> selectedLayoutItems() const;
    // Selects the given items; the selection made before stays.
    void selectItems(QList<LayoutItem*> items);
    // The item id rule: nextItemId becomes max(nextItemId + 1, requested + 1);
    // returns `requested`, or the new nextItemId when requested is -1. Both
    // sums stop at INT_MAX, so once the counter is there every automatic id
    // is INT_MAX.
    int assignItemId(int requested);

    // Grouping (ItemGrouping.cpp).
    //
    // Makes `items` (top-level layout items) the members of a group and
    // returns it; null and no change for an empty list. With `group` null a
    // new group is made around the members' scene bounding rectangle, with
    // an id by the item id rule from `id` (-1 for the next free one);
    // otherwise `group` is reused unchanged. The group goes into the job of
    // the first item (the current job when the first item is in no job), and
    // members from elsewhere are moved into that job first, keeping their
    // offsets from the bed origin. Members keep their places relative to the
    // group's origin, with their flags off: they move only with the group.
    LayoutItem* groupItems(QList<LayoutItem*> items, LayoutItem* group, int id);
    // Hands the members of a group to the group's parent item, keeping their
    // places on the bed and switching their flags on, and takes the group out
    // of its job. Returns the former members; an empty list, and no change,
    // for an item that is no group. The group is not deleted: the caller owns
    // it from then on and deletes it (or passes it to groupItems again).
    QList<LayoutItem*> ungroup(LayoutItem* group);
    // Sorts the items into clusters of items that overlap or touch
    // (itemsOverlap). A group of the list is dissolved first, its members
    // becoming clusters of their own, and deleted: its pointer is invalid
    // afterwards. Null entries are skipped. The clusters come in the order of
    // their first items.
    QList<ItemCluster> clusterItems(QList<LayoutItem*> items);

    // The item factory (ItemFactory.cpp).
    //
    // Makes the items of a description and puts them into the layout: a
    // description without children becomes one leaf (createLayoutItem), one
    // with children becomes a group of the items of its children (made
    // recursively). The top item takes the description's position, rotation
    // and scale; a single child's item stands for the description without a
    // group and keeps its own placement inside the description's
    // (liftPlacement), so it lies where the description draws it. With
    // `normalize` the description's child positions are made
    // relative to their common minimum first (normalizePositions). Every item
    // goes into the job recorded for its id, or the current job. Returns a
    // list holding the top item. Images that do not load are reported in a
    // "File Import" message (showInformationMessage) and the item is made
    // without them.
    QList<LayoutItem*> createItems(PrintShape shape, bool normalize);
    // A new leaf item for a description without children, in no job and no
    // scene: path from the outline polylines (empty ones skipped, none
    // closed), bitmap child fitted onto the first outline (an empty pixmap
    // child when there is no image), cosmetic pen of the description's
    // colour with its width truncated toward zero, settings, placement and a
    // copy of the description. The id is the requested `shape.id` unless a
    // live item already holds that id: then, with one debug line, the next
    // free id (the copied description keeps the requested one).
    LayoutItem* createLayoutItem(PrintShape shape);

    // A new layout item with `path`, wired the way every item of the layout
    // is: the scene's settings hub, command processor and edit view, an id
    // by the item id rule from `requestedId` (-1 for the next one), and the
    // flags that let the user move, select and focus it. `setUp`, when
    // given, then finishes the item while its undo recording is paused
    // (RecordUndoPause), so nothing it does (placing it, for one) records a
    // command; recording is on again when this returns. The item is in no
    // job and no scene: the caller owns it until it adds it.
    LayoutItem* newLayoutItem(const QPainterPath& path, int requestedId,
                              const std::function<void(LayoutItem*)>& setUp = {});

    // Makes job `id` current: limits the scene rectangle to its bed, animates
    // every view to the bed with a 20 mm margin, shows an arrow beside each
    // bed edge whose neighbouring cell is free and places the job's name
    // above the bed. Does nothing when no job has that id.
    void showJob(int id);

    int noJobId = -1;
    std::pair<double, double> viewScale{1.0, 1.0}; // zoom of the bed view (horizontal, vertical)
    std::unordered_map<int, std::unique_ptr<PrintJob>> jobs; // owned
    int currentJobId = -1;
    std::map<int, int> itemJobs; // item id -> job id; only grows
    struct CellHash {
        std::size_t operator()(const Cell& cell) const noexcept;
    };
    // Node-based, so the references jobIdAt hands out survive insertions.
    std::unordered_map<Cell, int, CellHash> cellJobs;
    QWidget* parentWidget = nullptr; // not owned; parent of the message boxes
    int nextItemId = 0; // the last item id handed out
    std::atomic<int> nextJobId{0};
    CommandProcessor* commandProcessor = nullptr; // not owned; handed to every item and job
    ItemEditView* editView = nullptr;             // not owned; handed to every item and job
    SettingsHub* settingsHub = nullptr;           // not owned; handed to every item and job
    QWidget* arrowWidget = nullptr;              // not owned; its size centres the arrows
    std::array<QGraphicsObject*, 4> arrows{};    // items of this scene
    QWidget* jobHeaderWidget = nullptr;          // not owned; its size places the job overlays
    QGraphicsObject* jobHeaderOverlay = nullptr; // an item of this scene
    QLineEdit* jobNameEdit = nullptr;            // not owned
    QGraphicsObject* jobNameOverlay = nullptr;   // an item of this scene
    ProgressDialog* progressDialog = nullptr;    // not owned
    Lumbra::Drivers::DeviceDescription device;

private:
    // The job recorded for an item id, job 0 when none is recorded, null
    // when the recorded job is gone.
    PrintJob* recordedJob(int itemId) const;
};
