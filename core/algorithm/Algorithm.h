// Base of every layout algorithm. An algorithm is a command group: run()
// computes a result and records it as child commands without executing them;
// redo then applies the children in order and undo reverts them.
//
// Run contract: run() is called once, on a pool thread, while the GUI thread
// shows a modal dialog (runAlgorithmBehindProgressDialog); it reads the
// scene and does not change it, appends its commands to `children` in
// application order, and may emit bus->progressChanged from any thread. A
// run that throws fails: nothing of it is applied.
#pragma once

#include "algorithm/AlgorithmParameter.h"
#include "algorithm/EnumParameterHolder.h"
#include "commands/CommandGroup.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <type_traits>

class AlgorithmSignalBus;

// A parameter that an algorithm reads but was not given: its name is
// mistyped in the algorithm, or the list given to create left it out. What()
// names it and the parameters given, e.g.
// "no parameter \"MinDistance\" was given (given: BinId, MinDist)".
class UnknownParameterError : public std::invalid_argument {
public:
    UnknownParameterError(const QString& name, const QStringList& given);
};

class Algorithm : public CommandGroup {
public:
    // Later entries of `parameters` with the same name win.
    Algorithm(PrintViewScene* scene, QList<AlgorithmParameter> parameters);
    ~Algorithm() override;

    // Returns whether the run produced something; the core does not use it.
    virtual bool run() = 0;

    // The value of parameter `name` as T (int, float, bool or a registered
    // enumeration): unchanged when it already has T's metatype, otherwise
    // converted by QVariant. A value that does not convert reads as T's
    // default (0, 0.0, false, enumeration value 0). A name that is not
    // present throws UnknownParameterError, so a run that reads it fails
    // instead of going on with a made-up 0.
    // An enumeration is never given an int it does not hold (see
    // enumerationHolds): such a value reads as enumeration value 0, and the
    // parameter keeps its int for parameter<int>.
    template <typename T>
    T parameter(QString name) const;

    QMap<QString, AlgorithmParameter> parameters;
    std::shared_ptr<AlgorithmSignalBus> bus;
};

template <typename T>
T Algorithm::parameter(QString name) const
{
    const auto found = parameters.constFind(name);
    if (found == parameters.constEnd())
        throw UnknownParameterError(name, parameters.keys());
    QVariant value = found->value;
    const int typeId = qMetaTypeId<T>();
    if (value.userType() != typeId && !value.convert(typeId))
        return T{};
    if constexpr (std::is_enum_v<T>) {
        // QVariant's conversion copies any int into the enumeration's storage;
        // read it back as the underlying type before it becomes a T.
        std::underlying_type_t<T> raw{};
        std::memcpy(&raw, value.constData(), sizeof raw);
        return enumerationHolds<T>(static_cast<long long>(raw)) ? static_cast<T>(raw) : T{};
    } else {
        return value.value<T>();
    }
}
