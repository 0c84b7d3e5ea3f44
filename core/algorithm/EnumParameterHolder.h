// Support for the QObject classes that carry a choice-valued algorithm
// parameter inside a QVariant (one class per parameter, each with a nested
// Q_ENUM `Values`, a `Values value` member published as the property `value`,
// and a constructor taking a `Values`).
//
// A QVariant holding a holder pointer reads as the enumeration (through
// Algorithm::parameter) and as an int; an int QVariant converts into a holder
// pointer. Holder classes call registerEnumHolderConverters<Holder>() from
// their constructor.
//
// Plug-ins are built with hidden visibility, so the statics below exist once
// per holder class and library; the converter objects Qt keeps are destroyed,
// and so unregistered, when the library is unloaded.
#pragma once

#include <QMetaType>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

template <typename Holder>
class EnumHolderPool {
public:
    // A holder whose value is `value`, owned by the library. A holder whose
    // value was changed through its property is left to its readers and a new
    // one is made, so what a reader of a holder sees never changes under it.
    static Holder* holderFor(int value)
    {
        EnumHolderPool& pool = instance();
        const std::lock_guard<std::mutex> lock(pool.mutex);
        Holder*& cached = pool.byValue[value];
        const auto wanted = static_cast<typename Holder::Values>(value);
        if (cached == nullptr || cached->value != wanted) {
            pool.owned.push_back(std::make_unique<Holder>(wanted));
            cached = pool.owned.back().get();
        }
        return cached;
    }

private:
    static EnumHolderPool& instance()
    {
        static EnumHolderPool pool;
        return pool;
    }

    std::mutex mutex;
    std::map<int, Holder*> byValue;
    std::vector<std::unique_ptr<Holder>> owned;
};

// Registers, once per holder class and library even when several threads make
// their first holder at once: holder pointer to Values, int to holder pointer
// and holder pointer to int.
template <typename Holder>
void registerEnumHolderConverters()
{
    using Values = typename Holder::Values;
    static std::once_flag registered;
    std::call_once(registered, [] {
        QMetaType::registerConverter<Holder*, Values>(
            [](Holder* holder) { return holder ? holder->value : Values{}; });
        QMetaType::registerConverter<int, Holder*>(
            [](int value) { return EnumHolderPool<Holder>::holderFor(value); });
        QMetaType::registerConverter<Holder*, int>(
            [](Holder* holder) { return holder ? static_cast<int>(holder->value) : 0; });
    });
}
