// Equality, hashing and item matching of print properties and laser profiles.
#include "settings/LaserProfile.h"
#include "settings/PrintProperty.h"

#include "records/PrintShape.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// Fills every field whatever the kind, so a test can set fields that the kind should ignore. The
// use count is always 1.
PrintProperty property(int kind, QColor color, float width, int id)
{
    return PrintProperty(kind, color, width, id, 1);
}

struct EqualityCase {
    const char* name;
    PrintProperty a;
    PrintProperty b;
    bool equal;
};

// The kind selects the single field that is compared, and the other fields may differ freely. NaN
// widths and unknown kinds are not even equal to themselves, so code that searches with == cannot
// find such a value again.
TEST(PrintProperty, EqualityByKind)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<EqualityCase> cases = {
        {"kind 0 ignores every field", property(0, Qt::red, 1, 1), property(0, Qt::blue, 2, 2), true},
        {"same colour", property(1, QColor(255, 0, 0), 0, -1), property(1, QColor(255, 0, 0), 3, 9), true},
        {"colour alpha counts", property(1, QColor(255, 0, 0, 255), 0, -1), property(1, QColor(255, 0, 0, 128), 0, -1), false},
        {"same width", property(2, QColor(), 0.5f, -1), property(2, Qt::red, 0.5f, 4), true},
        {"width zero equals minus zero", property(2, QColor(), 0.0f, -1), property(2, QColor(), -0.0f, -1), true},
        {"NaN width equals nothing", property(2, QColor(), nan, -1), property(2, QColor(), nan, -1), false},
        {"same id", property(3, QColor(), 0, 7), property(3, Qt::red, 1, 7), true},
        {"different id", property(3, QColor(), 0, 7), property(3, QColor(), 0, 8), false},
        {"kinds differ with equal fields", property(1, Qt::red, 1, 1), property(2, Qt::red, 1, 1), false},
        {"unknown kind is not equal to itself", property(5, Qt::red, 1, 1), property(5, Qt::red, 1, 1), false},
    };
    // Each pair is compared in both directions and with !=, so an operator that is asymmetric or
    // out of step with its negation fails too.
    for (const EqualityCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.b == c.a, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
    }
}

// Two properties with counts 5 and 1 are equal, since the count is bookkeeping and not identity.
// Copying must still carry it: construction takes over 5, and assignment then replaces it with 1.
TEST(PrintProperty, UseCountTakesNoPartInEqualityButIsCopied)
{
    PrintProperty a = property(3, QColor(), 0, 7);
    a.useCount = 5;
    const PrintProperty b = property(3, QColor(), 0, 7);
    EXPECT_TRUE(a == b);
    PrintProperty copy(a);
    EXPECT_EQ(copy.useCount.load(), 5);
    copy = b;
    EXPECT_EQ(copy.useCount.load(), 1);
}

// The hash is the kind XOR the seed XOR the field that the kind compares. Id 7 with seed 0 gives 3
// ^ 7 = 4. Kind 0 adds no field, so seed 9 comes back unchanged, and an unknown kind likewise
// gives only 5 ^ 2.
TEST(PrintProperty, HashValues)
{
    EXPECT_EQ(qHash(property(3, QColor(), 0, 7), 0), 4u);
    EXPECT_EQ(qHash(property(0, Qt::red, 3, 3), 9), 9u);
    const QColor red(255, 0, 0);
    EXPECT_EQ(qHash(property(1, red, 0, -1), 0), 1u ^ red.rgba());
    EXPECT_EQ(qHash(property(5, QColor(), 0, 0), 2), 5u ^ 2u);
}

// Equal values must have equal hashes, or a hash lookup would miss entries that == accepts. The
// sample holds 4 * 4 * 3 * 5 = 240 properties, and every ordered pair is tried with each seed.
TEST(PrintProperty, EqualPropertiesHashAlikeOverASample)
{
    std::vector<PrintProperty> sample;
    for (const QColor& color : {QColor(), QColor(255, 0, 0), QColor(255, 0, 0, 128), QColor(0, 0, 255)}) {
        // 0.0f and -0.0f are equal but differ in their sign bit, so a hash over the raw bits would
        // break the rule for widths.
        for (const float width : {0.0f, -0.0f, 0.25f, 1.0f}) {
            for (const int id : {-1, 0, 7}) {
                for (const int kind : {0, 1, 2, 3, 5})
                    sample.push_back(property(kind, color, width, id));
            }
        }
    }
    for (const uint seed : {0u, 9u, 0xdeadbeefu}) {
        for (std::size_t i = 0; i < sample.size(); ++i) {
            for (std::size_t j = 0; j < sample.size(); ++j) {
                // Pairs of kind 5 never pass this test, even when i equals j, so they put no
                // demand on the hash.
                if (sample[i] == sample[j]) {
                    ASSERT_EQ(qHash(sample[i], seed), qHash(sample[j], seed)) << "pair " << i << ", " << j;
                }
            }
        }
    }
}

struct MatchCase {
    const char* name;
    PrintProperty property;
    bool inGroup;
    bool matches;
};

// Matching an item is looser than equality for colours: alpha is ignored here, so opaque red
// matches the half-transparent shape, although == tells the two colours apart. Kind 0 matches only
// outside a group. The unknown kind is refused although its colour, width and id would all fit.
TEST(PrintProperty, MatchesAgainstAnItem)
{
    PrintShape shape;
    shape.color = QColor(255, 0, 0, 128);
    shape.penWidth = 0.5f;
    const int itemId = 12;
    const std::vector<MatchCase> cases = {
        {"kind 0 outside a group", property(0, QColor(), 0, 0), false, true},
        {"kind 0 inside a group", property(0, QColor(), 0, 0), true, false},
        {"colour ignores alpha (opaque)", property(1, QColor(255, 0, 0, 255), 0, -1), false, true},
        {"colour ignores alpha (translucent)", property(1, QColor(255, 0, 0, 128), 0, -1), true, true},
        {"other colour", property(1, QColor(0, 255, 0), 0, -1), false, false},
        {"same width", property(2, QColor(), 0.5f, -1), false, true},
        {"other width", property(2, QColor(), 1.0f, -1), false, false},
        {"same id", property(3, QColor(), 0, 12), false, true},
        {"other id", property(3, QColor(), 0, 13), false, false},
        {"unknown kind", property(4, QColor(255, 0, 0), 0.5f, 12), false, false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintProperty::matches(c.property, shape, itemId, c.inGroup), c.matches);
    }
}

// The factories leave the fields that their kind does not use at neutral values, such as id -1 for
// a colour or an invalid colour for a width. They start with a use count of 1, so a property
// registered as a new row already counts its first use.
TEST(PrintProperty, JobPropertiesOfAnItem)
{
    const PrintProperty color = PrintProperty::ofColor(Qt::red);
    EXPECT_EQ(color.kind, PrintProperty::Color);
    EXPECT_EQ(color.id, -1);
    EXPECT_EQ(color.useCount.load(), 1);
    const PrintProperty width = PrintProperty::ofWidth(0.5f);
    EXPECT_EQ(width.kind, PrintProperty::Width);
    EXPECT_FALSE(width.color.isValid());
    EXPECT_EQ(width.width, 0.5f);
    const PrintProperty id = PrintProperty::ofId(7);
    EXPECT_EQ(id.kind, PrintProperty::Id);
    EXPECT_EQ(id.id, 7);
    EXPECT_EQ(id.width, 0.0f);
}

// A QVariant that holds an int cannot supply a PrintProperty, so value() returns a
// default-constructed one. That default has kind None and a use count of 0, unlike the 1 set by
// the factories, which tells it apart from a registered use.
TEST(PrintProperty, DefaultAndVariantWithoutProperty)
{
    const PrintProperty defaults;
    const PrintProperty fromEmpty = QVariant(42).value<PrintProperty>();
    for (const PrintProperty* p : {&defaults, &fromEmpty}) {
        EXPECT_EQ(p->kind, PrintProperty::None);
        EXPECT_FALSE(p->color.isValid());
        EXPECT_EQ(p->width, 0.0f);
        EXPECT_EQ(p->id, 0);
        EXPECT_EQ(p->useCount.load(), 0);
    }
    const QVariant held = QVariant::fromValue(property(3, QColor(), 0, 7));
    EXPECT_EQ(held.value<PrintProperty>().id, 7);
}

// Each case changes exactly one member of a copy, so a member forgotten in operator== fails under
// its own name. The new value has to differ from the default in PrintSettings, otherwise the copy
// would still equal the base. A setting added later needs a case here as well.
TEST(LaserProfile, EqualityComparesNameAndEverySetting)
{
    LaserProfile base{"Cut", PrintSettings()};
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(LaserProfile&);
    };
    const std::vector<Case> changes = {
        {"name", [](LaserProfile& p) { p.name = "Engrave"; }},
        {"extraValue", [](LaserProfile& p) { p.settings.extraValue = 2; }},
        {"frequency", [](LaserProfile& p) { p.settings.frequency = 1000; }},
        {"power", [](LaserProfile& p) { p.settings.power = 50; }},
        {"speed", [](LaserProfile& p) { p.settings.speed = 80; }},
        {"rasterize", [](LaserProfile& p) { p.settings.rasterize = true; }},
        {"alsoCut", [](LaserProfile& p) { p.settings.alsoCut = true; }},
        {"invertColors", [](LaserProfile& p) { p.settings.invertColors = true; }},
        {"rasterizationMode", [](LaserProfile& p) { p.settings.rasterizationMode = 1; }},
        {"ditheringMode", [](LaserProfile& p) { p.settings.ditheringMode = 2; }},
        {"textureFilter", [](LaserProfile& p) { p.settings.textureFilter = 1; }},
    };
    EXPECT_TRUE(base == LaserProfile(base));
    for (const Case& c : changes) {
        SCOPED_TRACE(c.name);
        LaserProfile changed = base;
        c.change(changed);
        EXPECT_FALSE(base == changed);
        EXPECT_TRUE(base != changed);
    }
    // The settings are compared with the ordinary double comparison, so a NaN power makes a
    // profile unequal even to itself.
    LaserProfile withNan = base;
    withNan.settings.power = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(withNan == withNan);
}

} // namespace
