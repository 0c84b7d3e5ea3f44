// Reading algorithm parameters, and enumerated parameters carried by holder
// objects inside QVariants.
#include "algorithm/Algorithm.h"
#include "algorithm/AlgorithmSignalBus.h"
#include "algorithm/EnumParameterHolder.h"

#include <QMetaEnum>
#include <QObject>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

// Each holder class wraps one enumeration in a QObject and registers its QVariant converters from
// its constructor, so a test needs a holder of that class constructed before it converts. The
// tests then either store values in a ProbeAlgorithm and read them back through parameter<T>(), or
// convert a QVariant directly and inspect the pointer that EnumHolderPool supplies. Metatypes and
// converters belong to the whole process and outlive a test, which is why the threaded
// registration test uses a class of its own.
class SampleChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(Values value MEMBER value)
public:
    // Without a fixed underlying type this enumeration can represent 0 to 3, the two bits its
    // largest key needs. That leaves 3 as a value that is representable but has no key, which the
    // tests below use as an edge case.
    enum Values { First = 0, Second = 1, Third = 2 };
    Q_ENUM(Values)

    explicit SampleChoice(Values value) : QObject(nullptr), value(value)
    {
        // This runs for each holder constructed, so the call has to tolerate repetition as well as
        // first calls from several threads at once.
        registerEnumHolderConverters<SampleChoice>();
    }

    // Both a plain assignment and setProperty("value", ...) write this member, so a holder can
    // change after it has been handed out.
    Values value;
};

// A holder whose enumeration has a fixed underlying type: every int is one
// of its values.
class WideChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(Values value MEMBER value)
public:
    enum Values : int { Narrow = 0, Wide = 1 };
    Q_ENUM(Values)

    explicit WideChoice(Values value) : QObject(nullptr), value(value)
    {
        registerEnumHolderConverters<WideChoice>();
    }

    Values value;
};

// Constructed first by several threads at once in one test only.
class RacingChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(Values value MEMBER value)
public:
    // Keep this class out of other tests: a holder built earlier would register the converters,
    // and the threads would have nothing left to race for.
    enum Values { Left = 0, Right = 1 };
    Q_ENUM(Values)

    explicit RacingChoice(Values value) : QObject(nullptr), value(value)
    {
        registerEnumHolderConverters<RacingChoice>();
    }

    Values value;
};

namespace {

// The smallest concrete Algorithm. The tests here only construct it and read from it, so run() has
// nothing to do.
class ProbeAlgorithm : public Algorithm {
public:
    using Algorithm::Algorithm;
    bool run() override { return true; }
};

// Collects Qt's warnings while it is alive.
class WarningCollector {
public:
    // The message handler is global to the process. The one that was installed is kept so that the
    // destructor can put it back, so nested collectors must end in reverse order.
    WarningCollector() { previous = qInstallMessageHandler(&WarningCollector::handle); }
    ~WarningCollector() { qInstallMessageHandler(previous); }
    static std::vector<QString>& warnings()
    {
        // The handler is a plain function pointer with no object behind it, so the list has to be
        // static. It keeps its contents between collectors, and a test must clear it before it
        // starts counting.
        static std::vector<QString> list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        // Messages of other types are dropped while a collector lives, since nothing is forwarded
        // to the previous handler.
        if (type == QtWarningMsg)
            warnings().push_back(text);
    }
    QtMessageHandler previous = nullptr;
};

// The holder has no parent and QVariant stores just the pointer, so the caller has to delete the
// holder itself.
QVariant holderVariant(SampleChoice::Values value)
{
    return QVariant::fromValue(new SampleChoice(value));
}

} // namespace

TEST(AlgorithmParameter, LaterDuplicateWins)
{
    ProbeAlgorithm algorithm(nullptr, {{"MinDist", "first", 1.5f}, {"MinDist", "second", 2.5f}});
    EXPECT_FLOAT_EQ(algorithm.parameter<float>("MinDist"), 2.5f);
    EXPECT_EQ(algorithm.parameters.size(), 1);
    // The description comes from the same entry as the value, so a later duplicate replaces the
    // whole entry and not the value alone.
    EXPECT_EQ(algorithm.parameters.value("MinDist").description, "second");
}

TEST(AlgorithmParameter, ReadsConvertOrFallBackToDefault)
{
    ProbeAlgorithm algorithm(nullptr, {
        {"IntAsFloat", "", -1},
        {"FloatAsInt", "", 7.0f},
        {"Text", "", QString("not a number")},
        {"DigitsText", "", QString("42")},
        {"Flag", "", true},
        {"IntFlag", "", 0},
    });
    // -1 and 7.0f convert without rounding, so exact comparison is enough here.
    EXPECT_EQ(algorithm.parameter<float>("IntAsFloat"), -1.0f);
    EXPECT_EQ(algorithm.parameter<int>("FloatAsInt"), 7);
    // A value that is present but cannot be converted gives the type's zero. Only a missing name
    // throws.
    EXPECT_EQ(algorithm.parameter<int>("Text"), 0);
    EXPECT_EQ(algorithm.parameter<float>("Text"), 0.0f);
    EXPECT_EQ(algorithm.parameter<int>("DigitsText"), 42);
    EXPECT_TRUE(algorithm.parameter<bool>("Flag"));
    EXPECT_FALSE(algorithm.parameter<bool>("IntFlag"));
    EXPECT_EQ(algorithm.parameters.size(), 6) << "reading must not add entries";
}

// A name that was not given is refused with the names that were, for every
// kind of value and also when it differs from a given name only in case;
// reading it adds nothing.
TEST(AlgorithmParameter, ANameThatWasNotGivenIsRefused)
{
    // Turns the outcome of a read into text, so that one comparison checks both that it was
    // refused and what the message says. An exception of another type is not caught here and fails
    // the test.
    const auto refusal = [](auto read) {
        try {
            read();
        } catch (const UnknownParameterError& error) {
            return std::string(error.what());
        }
        return std::string("not refused");
    };
    const ProbeAlgorithm algorithm(nullptr, {{"MinDist", "", 2.5f}, {"BinId", "", -1}});
    // The names were given as MinDist, BinId but are listed as BinId, MinDist, so the message does
    // not follow the order of the arguments.
    const std::string mistyped = "no parameter \"MinDistance\" was given (given: BinId, MinDist)";
    EXPECT_EQ(refusal([&] { algorithm.parameter<float>("MinDistance"); }), mistyped);
    EXPECT_EQ(refusal([&] { algorithm.parameter<int>("MinDistance"); }), mistyped);
    EXPECT_EQ(refusal([&] { algorithm.parameter<bool>("MinDistance"); }), mistyped);
    EXPECT_EQ(refusal([&] { algorithm.parameter<SampleChoice::Values>("MinDistance"); }), mistyped);
    EXPECT_EQ(refusal([&] { algorithm.parameter<int>("binid"); }),
              "no parameter \"binid\" was given (given: BinId, MinDist)");
    EXPECT_EQ(algorithm.parameters.size(), 2);

    const ProbeAlgorithm empty(nullptr, {});
    EXPECT_EQ(refusal([&] { empty.parameter<int>("BinId"); }), "no parameter \"BinId\" was given (given: none)");
}

TEST(AlgorithmParameter, HolderReadsAsEnumerationAndInt)
{
    const QVariant holder = holderVariant(SampleChoice::Third);
    ProbeAlgorithm algorithm(nullptr, {{"Choice", "", holder}});
    EXPECT_EQ(algorithm.parameter<SampleChoice::Values>("Choice"), SampleChoice::Third);
    EXPECT_EQ(algorithm.parameter<int>("Choice"), 2);
    // convert() changes a QVariant in place. Working on a copy leaves `holder` with the pointer
    // that is needed for the delete below.
    QVariant copy = holder;
    ASSERT_TRUE(copy.convert(QMetaType::Int));
    EXPECT_EQ(copy.toInt(), 2);
    // The variants share one object, so it may go only after the last read through any of them.
    delete holder.value<SampleChoice*>();
}

TEST(AlgorithmParameter, IntConvertsToHolderOwnedByTheLibrary)
{
    SampleChoice first(SampleChoice::First); // registers the converters
    QVariant one(1);
    ASSERT_TRUE(one.convert(qMetaTypeId<SampleChoice*>()));
    SampleChoice* holder = one.value<SampleChoice*>();
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->value, SampleChoice::Second);
    EXPECT_EQ(holder->property("value").toInt(), 1);

    // A fresh variant with the same int must yield the same pointer, so repeated conversions do
    // not pile up holders.
    QVariant again(1);
    ASSERT_TRUE(again.convert(qMetaTypeId<SampleChoice*>()));
    EXPECT_EQ(again.value<SampleChoice*>(), holder) << "one holder per value, not one per conversion";

    // The pooled holder for 1 now says Third. Handing it out again would turn an int 1 into 2, so
    // the next conversion has to notice the change and supply another holder.
    holder->setProperty("value", SampleChoice::Third);
    QVariant afterWrite(1);
    ASSERT_TRUE(afterWrite.convert(qMetaTypeId<SampleChoice*>()));
    EXPECT_EQ(afterWrite.value<SampleChoice*>()->value, SampleChoice::Second)
        << "a holder changed by its reader is not handed out for another value";
    // The changed holder is left as its reader set it: it is replaced for later conversions, not
    // reset.
    EXPECT_EQ(holder->value, SampleChoice::Third);
}

TEST(AlgorithmParameter, EnumerationHoldsItsKeysOrEveryValueOfAFixedType)
{
    struct Case {
        const char* name;
        bool (*holds)(long long);
        // Wider than int so that out-of-range input reaches the check whole. The low 32 bits of
        // 1LL << 40 are all zero, so narrowing first would make it look like the key 0.
        long long value;
        bool held;
    };
    const Case cases[] = {
        {"first key", enumerationHolds<SampleChoice::Values>, 0, true},
        {"last key", enumerationHolds<SampleChoice::Values>, 2, true},
        {"past the keys, inside the bit range", enumerationHolds<SampleChoice::Values>, 3, false},
        {"negative", enumerationHolds<SampleChoice::Values>, -1, false},
        {"large", enumerationHolds<SampleChoice::Values>, 1000, false},
        {"beyond int", enumerationHolds<SampleChoice::Values>, 1LL << 40, false},
        {"fixed type, large", enumerationHolds<WideChoice::Values>, 1000, true},
        {"fixed type, negative", enumerationHolds<WideChoice::Values>, -7, true},
        {"fixed type, beyond int", enumerationHolds<WideChoice::Values>, 1LL << 40, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.holds(c.value), c.held) << c.name;
}

TEST(AlgorithmParameter, AnIntTheEnumerationDoesNotHoldStaysAnInt)
{
    SampleChoice registers(SampleChoice::First);
    ProbeAlgorithm algorithm(nullptr, {{"Choice", "", 1000}, {"Negative", "", -1}, {"Key", "", 1}});
    // 1000 has no key, so the enumeration read falls back to 0, which is First, while the int read
    // below still sees 1000. The stored value is not altered by a refused read.
    EXPECT_EQ(algorithm.parameter<SampleChoice::Values>("Choice"), SampleChoice::First);
    EXPECT_EQ(algorithm.parameter<int>("Choice"), 1000);
    EXPECT_EQ(algorithm.parameter<SampleChoice::Values>("Negative"), SampleChoice::First);
    EXPECT_EQ(algorithm.parameter<SampleChoice::Values>("Key"), SampleChoice::Second);

    QVariant large(1000);
    // The conversion reports success and yields a null pointer, so whoever converts an int must
    // test the pointer as well as the result of convert().
    ASSERT_TRUE(large.convert(qMetaTypeId<SampleChoice*>()));
    EXPECT_EQ(large.value<SampleChoice*>(), nullptr) << "no holder can hold 1000";
    // 3 fits the bits of the enumeration but has no key, and the pool goes by the keys.
    EXPECT_EQ(EnumHolderPool<SampleChoice>::holderFor(3), nullptr);
}

TEST(AlgorithmParameter, AFixedTypeHolderKeepsEveryInt)
{
    WideChoice registers(WideChoice::Narrow);
    // With int as the fixed underlying type, 1000 is a valid value even though no key names it. It
    // must survive both steps, int to holder and holder back to int.
    QVariant large(1000);
    ASSERT_TRUE(large.convert(qMetaTypeId<WideChoice*>()));
    ASSERT_NE(large.value<WideChoice*>(), nullptr);
    EXPECT_EQ(int(large.value<WideChoice*>()->value), 1000);
    ProbeAlgorithm algorithm(nullptr, {{"Holder", "", large}, {"Int", "", -7}});
    EXPECT_EQ(int(algorithm.parameter<WideChoice::Values>("Holder")), 1000);
    EXPECT_EQ(algorithm.parameter<int>("Holder"), 1000);
    EXPECT_EQ(int(algorithm.parameter<WideChoice::Values>("Int")), -7);
}

TEST(AlgorithmParameter, DescriptorDefaultsAreNeverHandedToConversions)
{
    SampleChoice* defaultHolder = EnumHolderPool<SampleChoice>::descriptorDefault(SampleChoice::Third);
    // Two requests for the same value give two objects, unlike conversions, which share one holder
    // per value.
    EXPECT_NE(EnumHolderPool<SampleChoice>::descriptorDefault(SampleChoice::Third), defaultHolder);
    QVariant two(2);
    ASSERT_TRUE(two.convert(qMetaTypeId<SampleChoice*>()));
    SampleChoice* converted = two.value<SampleChoice*>();
    ASSERT_NE(converted, nullptr);
    EXPECT_NE(converted, defaultHolder);
    // Writing through a converted pointer must not reach the default. Were the two the same
    // object, the descriptor would from then on offer First instead of Third.
    converted->value = SampleChoice::First;
    EXPECT_EQ(defaultHolder->value, SampleChoice::Third);
}

TEST(AlgorithmParameter, NullHolderReadsAsZero)
{
    ProbeAlgorithm algorithm(nullptr, {{"Choice", "", QVariant::fromValue(static_cast<SampleChoice*>(nullptr))}});
    // The null holder is stored before this registration, so the converters matter when a
    // parameter is read and not when it is stored.
    SampleChoice registers(SampleChoice::First);
    // Null reads as 0, which is also the key First, so a read cannot tell the two apart.
    EXPECT_EQ(algorithm.parameter<SampleChoice::Values>("Choice"), SampleChoice::First);
    EXPECT_EQ(algorithm.parameter<int>("Choice"), 0);
}

TEST(AlgorithmParameter, HolderMetatypesCarryTheirNames)
{
    SampleChoice registers(SampleChoice::First);
    // A lookup by name finds a type only under the exact spelling it was registered with, here the
    // one qualified by the class.
    EXPECT_EQ(QMetaType::type("SampleChoice::Values"), qMetaTypeId<SampleChoice::Values>());
    EXPECT_EQ(QMetaType::type("SampleChoice*"), qMetaTypeId<SampleChoice*>());
    const QMetaEnum values = QMetaEnum::fromType<SampleChoice::Values>();
    EXPECT_STREQ(values.valueToKey(2), "Third");
}

TEST(AlgorithmParameter, SecondHolderRegistersNothingAgain)
{
    WarningCollector collector;
    // The list is cleared before the first holder is built, because Qt warns at the moment a
    // converter is registered a second time for the same pair of types.
    WarningCollector::warnings().clear();
    SampleChoice a(SampleChoice::First);
    SampleChoice b(SampleChoice::Second);
    // front() on an empty list would be undefined, but the streamed message is evaluated only when
    // the expectation fails, and then there is a warning to show.
    EXPECT_TRUE(WarningCollector::warnings().empty()) << WarningCollector::warnings().front().toStdString();
}

TEST(AlgorithmParameter, FirstHoldersOnManyThreadsRegisterOnce)
{
    WarningCollector collector;
    WarningCollector::warnings().clear();
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        threads.emplace_back([&go] {
            // The threads wait here until all eight have been started, so that their first
            // constructions overlap. Without the gate an early thread could finish registering
            // before the next one exists.
            while (!go.load())
                std::this_thread::yield();
            RacingChoice holder(RacingChoice::Right);
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    // Checked after the joins, when no thread can still add a warning.
    EXPECT_TRUE(WarningCollector::warnings().empty());
    QVariant holder = QVariant::fromValue(EnumHolderPool<RacingChoice>::holderFor(RacingChoice::Right));
    // Silence alone would also fit a registration that never happened, so a real conversion, Right
    // to 1, shows that the converters are in place.
    ASSERT_TRUE(holder.convert(QMetaType::Int));
    EXPECT_EQ(holder.toInt(), 1);
}

TEST(Algorithm, OwnsAParentlessBusAndStartsWithoutChildren)
{
    ProbeAlgorithm algorithm(nullptr, {});
    ASSERT_NE(algorithm.bus, nullptr);
    EXPECT_EQ(algorithm.bus->parent(), nullptr);
    EXPECT_TRUE(algorithm.children.isEmpty());
    // Neither a scene nor parameters are needed for an algorithm to count as valid.
    EXPECT_TRUE(algorithm.isValid());
    EXPECT_EQ(algorithm.scene, nullptr);
}

#include "AlgorithmParameterTest.moc"
