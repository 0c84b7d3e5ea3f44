// Running an algorithm behind the progress dialog of its scene: the one way
// the core (automatic packing) and the hosts run an algorithm, so progress,
// failure and the applying of the result behave alike everywhere.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class Algorithm;

// Runs `algorithm` once (Algorithm::run) on Qt's global pool behind the
// progress dialog of `algorithm->scene`, with `title` as the dialog's text,
// and returns at once. The dialog is modal, so the layout is not changed
// while the run reads it.
//
// - Before the run, the scene's cached transforms and selection are brought
//   up to date on this thread, so the run only reads them.
// - While the run lasts, the algorithm's progressChanged reaches the dialog's
//   progress bar (queued from the pool); it is disconnected when the run has
//   ended.
// - When the run has returned, whatever it returned, `apply` is called on
//   the dialog's thread (the GUI thread) to apply the result (the caller's
//   choice: redo, or execute through a command processor). When it threw,
//   nothing is applied, whatever it recorded is dropped (its children are
//   cleared), and the dialog's `failure` holds what it threw (its type and
//   text, e.g. "std::runtime_error: no room").
// - Then `ended` (when not empty) is called with that failure, empty after
//   a run that returned.
//
// Returns false, starting nothing and calling nothing, when the algorithm has
// no scene or the scene has no progress dialog. The task and the completion
// hold the algorithm and both callbacks themselves; whatever else the
// callbacks capture must outlive the run.
bool runAlgorithmBehindProgressDialog(const std::shared_ptr<Algorithm>& algorithm, const QString& title,
                                      std::function<void()> apply, std::function<void(const QString& failure)> ended);
