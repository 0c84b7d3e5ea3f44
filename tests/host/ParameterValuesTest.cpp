// Command-line parameter values read into the types of the descriptor's
// defaults, and refused where they do not fit.
#include "ParameterValues.h"

#include "algorithm/EnumParameterHolder.h"

#include <QObject>

#include <gtest/gtest.h>

// Feeds NAME=VALUE strings to host::parametersWith and checks the parameter list that comes back,
// or the exact text of the ParameterError thrown instead. The descriptor made by probeDescriptor
// has a default of each type under test, and valueOf and choiceOf pick one value out of the result
// by name. Choice travels as a pointer to a QObject, so which holder comes back and what it
// contains are checked separately. Q_OBJECT in a .cpp file is why the .moc file is included at the
// end.
class ProbeChoice : public QObject {
    Q_OBJECT
    Q_PROPERTY(Values value MEMBER value)
public:
    // The jump to 5 makes number and position differ: Fifth is third in the list but has the value
    // 5, so Choice=5 must be accepted and Choice=2 refused.
    enum Values { First = 0, Second = 1, Fifth = 5 };
    // Gives the meta-object the key names, so that QMetaEnum can turn Second into 1; it has to
    // follow the enum.
    Q_ENUM(Values)

    explicit ProbeChoice(Values value) : QObject(nullptr), value(value)
    {
        registerEnumHolderConverters<ProbeChoice>();
    }

    Values value;
};

namespace {

AlgorithmDescriptor probeDescriptor()
{
    AlgorithmDescriptor descriptor;
    descriptor.id = "Probe";
    // The order matters twice: a refusal of an unknown name lists the parameters in this order,
    // and two tests reach Choice as parameters[5].
    descriptor.parameters = {
        {"Count", "", QVariant(3)},
        {"Ratio", "", QVariant(0.5f)},
        {"Length", "", QVariant(2.5)},
        {"Enabled", "", QVariant(false)},
        {"Label", "", QVariant(QStringLiteral("plain"))},
        {"Choice", "", QVariant::fromValue(EnumHolderPool<ProbeChoice>::descriptorDefault(ProbeChoice::First))},
    };
    return descriptor;
}

// The first parameter of that name wins; an unknown name gives an invalid QVariant.
QVariant valueOf(const QList<AlgorithmParameter>& parameters, const QString& name)
{
    for (const AlgorithmParameter& parameter : parameters) {
        if (parameter.name == name)
            return parameter.value;
    }
    return QVariant();
}

// Needs a Choice entry that holds a ProbeChoice, since the pointer is followed at once.
int choiceOf(const QList<AlgorithmParameter>& parameters)
{
    return valueOf(parameters, "Choice").value<ProbeChoice*>()->value;
}

} // namespace

TEST(ParameterValues, DefaultsStayWithoutAssignments)
{
    const AlgorithmDescriptor descriptor = probeDescriptor();
    const QList<AlgorithmParameter> parameters = host::parametersWith(descriptor, {});
    ASSERT_EQ(parameters.size(), descriptor.parameters.size());
    EXPECT_EQ(valueOf(parameters, "Count"), QVariant(3));
    // Compares pointers, not values: without an assignment the descriptor's own holder is handed
    // on.
    EXPECT_EQ(valueOf(parameters, "Choice").value<ProbeChoice*>(), descriptor.parameters[5].value.value<ProbeChoice*>());
}

TEST(ParameterValues, ValuesTakeTheTypeOfTheDefault)
{
    const AlgorithmDescriptor descriptor = probeDescriptor();
    // Only the first equals sign splits, so Label=a=b gives the text a=b.
    const QList<AlgorithmParameter> parameters = host::parametersWith(
        descriptor, {"Count=-12", "Ratio=0.25", "Length=1e3", "Enabled=true", "Label=a=b", "Choice=Second"});
    EXPECT_EQ(valueOf(parameters, "Count"), QVariant(-12));
    EXPECT_EQ(valueOf(parameters, "Ratio"), QVariant(0.25f));
    EXPECT_EQ(valueOf(parameters, "Length"), QVariant(1000.0));
    EXPECT_EQ(valueOf(parameters, "Enabled"), QVariant(true));
    EXPECT_EQ(valueOf(parameters, "Label"), QVariant(QStringLiteral("a=b")));
    EXPECT_EQ(choiceOf(parameters), ProbeChoice::Second);
    // With the check above, this shows that the changed choice lives in a second holder: one
    // shared object could not be Second and First at once.
    EXPECT_EQ(descriptor.parameters[5].value.value<ProbeChoice*>()->value, ProbeChoice::First)
        << "the descriptor's default holder is not changed";
}

TEST(ParameterValues, EnumerationByKeyOrNumberAndLaterAssignmentsWin)
{
    const AlgorithmDescriptor descriptor = probeDescriptor();
    EXPECT_EQ(choiceOf(host::parametersWith(descriptor, {"Choice=5"})), ProbeChoice::Fifth);
    EXPECT_EQ(choiceOf(host::parametersWith(descriptor, {"Choice=Fifth", "Choice=1"})), ProbeChoice::Second);
    EXPECT_EQ(valueOf(host::parametersWith(descriptor, {"Enabled=1", "Enabled=0"}), "Enabled"), QVariant(false));
}

TEST(ParameterValues, RefusalsNameTheAssignmentAndWhatIsAllowed)
{
    struct Case {
        const char* name;
        QString assignment;
        std::string error;
    };
    // Two of the numbers lie outside their type: 4294967296 is 2^32, which cut to 32 bits would be
    // 0, and 1e39 is above the largest float, about 3.4e38.
    const Case cases[] = {
        {"no equals sign", "Count", "--param Count: expected NAME=VALUE"},
        {"unknown name", "Speed=3",
         "--param Speed=3: Probe has no parameter Speed (its parameters: Count, Ratio, Length, Enabled, Label, Choice)"},
        {"name in another case", "count=3", "--param count=3: Probe has no parameter count (its parameters: Count, "
                                            "Ratio, Length, Enabled, Label, Choice)"},
        {"int with a fraction", "Count=1.5", "--param Count=1.5: Count takes a whole number"},
        {"int beyond 32 bits", "Count=4294967296", "--param Count=4294967296: Count takes a whole number"},
        {"float of words", "Ratio=half", "--param Ratio=half: Ratio takes a finite number"},
        {"float beyond single precision", "Ratio=1e39", "--param Ratio=1e39: Ratio takes a finite number"},
        {"double that is not finite", "Length=inf", "--param Length=inf: Length takes a finite number"},
        {"bool of words", "Enabled=yes", "--param Enabled=yes: Enabled takes true, false, 1 or 0"},
        {"enumeration key unknown", "Choice=Third",
         "--param Choice=Third: Choice takes one of First (0), Second (1), Fifth (5)"},
        {"enumeration number without key", "Choice=2",
         "--param Choice=2: Choice takes one of First (0), Second (1), Fifth (5)"},
        {"escape in the name", "\x1b[2J=1", "--param \\x1b[2J=1: Probe has no parameter \\x1b[2J (its parameters: "
                                            "Count, Ratio, Length, Enabled, Label, Choice)"},
    };
    const AlgorithmDescriptor descriptor = probeDescriptor();
    for (const Case& c : cases) {
        try {
            host::parametersWith(descriptor, {c.assignment});
            // Reached only if nothing was thrown; ADD_FAILURE does not leave the test, so the
            // remaining cases still run.
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const host::ParameterError& error) {
            EXPECT_EQ(std::string(error.what()), c.error) << c.name;
        }
    }
}

#include "ParameterValuesTest.moc"
