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
// An int becomes a Values only when the enumeration holds it (see
// enumerationHolds): one of its keys, or any int when `Values` is declared
// with the fixed underlying type int (`enum Values : int`), which lets a
// holder keep every int it is given.
//
// Plug-ins are built with hidden visibility, so the statics below exist once
// per holder class and library; the converter objects Qt keeps are destroyed,
// and so unregistered, when the library is unloaded.
#pragma once

#include <QMetaEnum>
#include <QMetaType>

#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <type_traits>
#include <vector>

namespace enumdetail {

// Whether the enumeration was declared with a fixed underlying type: only
// then may it be list-initialised from a value of that type.
template <typename Enum, typename = void>
struct HasFixedUnderlyingType : std::false_type {};
template <typename Enum>
struct HasFixedUnderlyingType<Enum, std::void_t<decltype(Enum{std::underlying_type_t<Enum>{}})>> : std::true_type {};

} // namespace enumdetail

// Whether `value` is a value of the Q_ENUM enumeration Values, so that casting
// it to Values is defined: any value of the underlying type when that type is
// fixed, otherwise only the values of the enumeration's keys.
template <typename Values>
bool enumerationHolds(long long value)
{
    static_assert(std::is_enum_v<Values>);
    using Underlying = std::underlying_type_t<Values>;
    if constexpr (enumdetail::HasFixedUnderlyingType<Values>::value)
        return value >= static_cast<long long>(std::numeric_limits<Underlying>::min())
               && value <= static_cast<long long>(std::numeric_limits<Underlying>::max());
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return false;
    return QMetaEnum::fromType<Values>().valueToKey(static_cast<int>(value)) != nullptr;
}

template <typename Holder>
class EnumHolderPool {
public:
    // A holder whose value is `value`, owned by the library, for conversions
    // from int. A holder whose value was changed through its property is left
    // to its readers and a new one is made, so what a reader of a holder sees
    // never changes under it. An int the enumeration does not hold gets no
    // holder (null, which reads as 0). Never one of the descriptorDefault
    // holders.
    static Holder* holderFor(int value)
    {
        using Values = typename Holder::Values;
        if (!enumerationHolds<Values>(value))
            return nullptr;
        EnumHolderPool& pool = instance();
        const std::lock_guard<std::mutex> lock(pool.mutex);
        Holder*& cached = pool.byValue[value];
        const auto wanted = static_cast<Values>(value);
        if (cached == nullptr || cached->value != wanted) {
            pool.owned.push_back(std::make_unique<Holder>(wanted));
            cached = pool.owned.back().get();
        }
        return cached;
    }

    // A new holder of `value` for the default of one descriptor, owned by the
    // library and never shared: each descriptor a plug-in builds gets its
    // own, so changing a converted holder or another descriptor's default
    // leaves it alone.
    static Holder* descriptorDefault(typename Holder::Values value)
    {
        EnumHolderPool& pool = instance();
        const std::lock_guard<std::mutex> lock(pool.mutex);
        pool.owned.push_back(std::make_unique<Holder>(value));
        return pool.owned.back().get();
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
