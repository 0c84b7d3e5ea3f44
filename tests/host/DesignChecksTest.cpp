// The checks a design file meets once its form is read: ids that would
// collide or saturate, coordinates the geometry cannot hold, images that
// cannot be loaded or decode too large, and linked images found beside the
// design rather than in the working directory.
#include "DesignChecks.h"
#include "DesignFile.h"

#include "HostileFiles.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// A design's folder with the files its images name.
class DesignFolder {
public:
    DesignFolder()
    {
        // Only the header is written, which is enough for the size to be read. 8192 x 8192 is
        // 67,108,864 pixels, exactly what one image may have, so this file passes alone and can
        // fail only in a sum.
        write("side.pgm", "P5\n8192 8192\n255\n");
        // 256,000,000 pixels, well over the limit for a single image.
        write("huge.pgm", "P5\n16000 16000\n255\n");
        write("notes.png", "these are notes, not a picture");
        write("logo.png", pngBytes(QSize(4, 3)));
        QDir().mkpath(path("images"));
        write("images/logo one.png", pngBytes(QSize(2, 2)));
        // Cut inside the pixel data: the header with the size is whole.
        const std::string whole = pngBytes(QSize(64, 48));
        write("truncated.png", whole.substr(0, whole.size() * 2 / 3));
        // Opening a pipe for reading blocks until a writer appears, so a reader that did not check
        // the kind of file first would hang here.
        EXPECT_TRUE(testsupport::makeFifo(path("pipe.png").toStdString()));
    }

    QString path(const QString& name) const { return folder.path() + "/" + name; }

    void write(const QString& name, const std::string& bytes) const
    {
        // The temporary stream is destroyed at the end of the statement, which flushes and closes
        // the file before anyone reads it.
        std::ofstream(path(name).toStdString(), std::ios::binary) << bytes;
    }

    // "{dir}" in `text` replaced by the folder's path.
    std::string withFolder(std::string text) const
    {
        const std::string dir = folder.path().toStdString();
        // The search goes on behind the inserted path, so the loop ends even if that path
        // contained "{dir}" itself.
        for (std::size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}", at + dir.size()))
            text.replace(at, 5, dir);
        return text;
    }

    // The shapes of `json` read as the file design.json of this folder, or
    // the error its reading ends with.
    std::string errorOf(const std::string& json) const
    {
        // Written into the folder itself, because relative image names are looked up beside the
        // design. Each call replaces the design before it.
        write("design.json", json);
        try {
            host::readDesignFile(path("design.json"));
        } catch (const host::DesignFileError& error) {
            return error.what();
        }
        // Stands in for an error text, so that the tables can expect success in the same field as
        // a refusal.
        return "(accepted)";
    }

    // A PNG of `size` whose pixels differ, so that its pixel data is not tiny.
    static std::string pngBytes(const QSize& size)
    {
        QImage image(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) * 5 % 256));
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes.toStdString();
    }

private:
    QTemporaryDir folder;
};

// One row of the tables below. GoogleTest makes the name part of the test's name, so it may hold
// only letters, digits and underscores and must be unique within its table.
struct Case {
    const char* name;
    std::string json;
    std::string error; // "{dir}" stands for the design's folder
};

class DesignChecks : public ::testing::TestWithParam<Case> {};

TEST_P(DesignChecks, RefuseWhatTheLayoutCannotHoldAsWritten)
{
    const DesignFolder folder;
    const std::string error = folder.errorOf(GetParam().json);
    const std::string expected = folder.withFolder(GetParam().error);
    // Qt's own words for an unreadable image follow the expected start.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
}

std::string nameOf(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// A closed outline of 4 x 3 mm. The extra text lands before the closing brace of the object, so it
// has to begin with a comma.
std::string square(const char* extra = "")
{
    return std::string(R"({"outlines": [[[0, 0], [4, 0], [4, 3], [0, 3], [0, 0]]])") + extra + "}";
}

std::string design(const std::string& shapes)
{
    return R"({"shapes": [)" + shapes + "]}";
}

const char* const kSaturates =
    "the scene's item ids would reach 2147483647, where they stop counting, so the items numbered after it would "
    "share one id";

// A shape without an id gets the next free one, 1 at the start, and children are numbered before
// their group, which is why the group is named as the repetition. A group of one shares its
// child's id. An id is refused once the one after it would be 2147483647: 2147483644 followed by
// an unnumbered shape uses 2147483645 and passes, while 2147483645 followed by one uses 2147483646
// and fails at that second shape.
INSTANTIATE_TEST_SUITE_P(
    Ids, DesignChecks,
    ::testing::Values(
        Case{"theSameIdTwice", design(R"({"id": 5}, {"id": 5})"), "shapes[1].id: 5 is already the id of shapes[0]"},
        Case{"anIdTheSceneGaveBefore", design(R"({}, {"id": 1})"), "shapes[1].id: 1 is already the id of shapes[0]"},
        Case{"childrenOfOneGroup", design(R"({"children": [{"id": 3}, {"id": 3}]})"),
             "shapes[0].children[1].id: 3 is already the id of shapes[0].children[0]"},
        Case{"aGroupAndItsChild", design(R"({"id": 4, "children": [{"id": 4}, {}]})"),
             "shapes[0].id: 4 is already the id of shapes[0].children[0]"},
        Case{"theHighestId", design(R"({"id": 2147483646})"), std::string("shapes[0].id: ") + kSaturates},
        Case{"theHighestIdAndTwoWithout", design(R"({"id": 2147483646}, {}, {})"),
             std::string("shapes[0].id: ") + kSaturates},
        Case{"anAssignedIdAtTheTop", design(R"({"id": 2147483645}, {})"), std::string("shapes[1]: ") + kSaturates},
        Case{"justBelowTheTop", design(R"({"id": 2147483644}, {})"), "(accepted)"},
        Case{"theIdOfAGroupOfOneIsTheChilds", design(R"({"id": 7, "children": [{"id": 7}]})"), "(accepted)"}),
    nameOf);

const char* const kBeyond = "lies beyond what the geometry can hold (coordinates up to 4.612e+13 mm either way)";

// The limit holds for points as written and again after scale and position are applied. A point at
// 100 is fine by itself, but a scale of 1e12 takes it to 1e14, and the message then speaks of the
// point as placed. A group's scale is reported at the child's point that it carries out. The last
// row reaches 4e13 + 1e9 and stays inside.
INSTANTIATE_TEST_SUITE_P(
    Coordinates, DesignChecks,
    ::testing::Values(
        Case{"aPointFarOut", design(R"({"outlines": [[[0, 0], [1e200, 0], [1, 1], [0, 1]]]})"),
             std::string("shapes[0].outlines[0][1]: the point ") + kBeyond},
        Case{"aPointJustBeyond", design(R"({"outlines": [[[0, 0], [0, -4.62e13]]]})"),
             std::string("shapes[0].outlines[0][1]: the point ") + kBeyond},
        Case{"aPosition", design(R"({"position": [5e13, 0]})"),
             std::string("shapes[0].position: the position ") + kBeyond},
        Case{"aScaleThatCarriesAPointOut", design(R"({"scale": [1e12, 1], "outlines": [[[0, 0], [100, 0]]]})"),
             std::string("shapes[0].outlines[0][1]: the point as the design places it ") + kBeyond},
        Case{"aGroupsScale",
             design(R"({"scale": [1e12, 1], "children": [{"outlines": [[[0, 0], [100, 0]]]}, {}]})"),
             std::string("shapes[0].children[0].outlines[0][1]: the point as the design places it ") + kBeyond},
        Case{"farButHeld", design(R"({"position": [4e13, 0], "outlines": [[[0, 0], [1e9, 0]]]})"), "(accepted)"}),
    nameOf);

// The two size limits are met one after the other: a single image may have 67,108,864 pixels and
// all together 268,435,456. Four copies of side.pgm come to exactly the total and pass, so the
// fifth, shapes[4], is the one reported. Expected texts that end in a bracket stop where the
// reason for the unreadable image begins. In the last row the group has children, so its own image
// is not loaded and the missing file does not matter.
INSTANTIATE_TEST_SUITE_P(
    Images, DesignChecks,
    ::testing::Values(
        Case{"aMissingFile", design(square(R"(, "image": "file:missing.png")")),
             "shapes[0].image: {dir}/missing.png is no regular file that can be read"},
        Case{"aFifo", design(square(R"(, "image": "file:pipe.png")")),
             "shapes[0].image: {dir}/pipe.png is no regular file that can be read"},
        Case{"aDirectory", design(square(R"(, "image": "file:images")")),
             "shapes[0].image: {dir}/images is no regular file that can be read"},
        Case{"aFileThatIsNoImage", design(square(R"(, "image": "file:notes.png")")),
             "shapes[0].image: {dir}/notes.png is not an image whose size can be read ("},
        Case{"aTruncatedImage", design(square(R"(, "image": "file:truncated.png")")),
             "shapes[0].image: {dir}/truncated.png is not an image that can be loaded ("},
        Case{"anImageTooLarge", design(R"({}, {"children": [{}, )" + square(R"(, "image": "file:huge.pgm")") + "]}"),
             "shapes[1].children[1].image: {dir}/huge.pgm is 16000 x 16000 pixels, more than the 67108864 pixels an "
             "image may have"},
        Case{"imagesTooLargeTogether",
             design(square(R"(, "image": "file:side.pgm")") + ", " + square(R"(, "image": "file:side.pgm")") + ", "
                    + square(R"(, "image": "file:side.pgm")") + ", " + square(R"(, "image": "file:side.pgm")") + ", "
                    + square(R"(, "image": "file:side.pgm")")),
             "shapes[4].image: the design's images come to more than the 268435456 pixels they may have together"},
        Case{"dataThatIsNotBase64", design(square(R"(, "image": "data:image/png;base64,@@@@")")),
             "shapes[0].image: the data is not base64"},
        Case{"dataOfNothing", design(square(R"(, "image": "data:image/png;base64,")")),
             "shapes[0].image: the data decodes to nothing"},
        Case{"dataOfAnotherEncoding", design(square(R"(, "image": "data:image/png;utf8,abc")")),
             "shapes[0].image: a \"data:\" image must be \"data:<media type>;base64,<data>\""},
        Case{"dataThatIsNoImage", design(square(R"(, "image": "data:image/png;base64,aGVsbG8=")")),
             "shapes[0].image: the embedded image is not an image whose size can be read ("},
        Case{"aGroupsImageIsNotLoaded", design(R"({"image": "file:missing.png", "children": [{}, {}]})"),
             "(accepted)"}),
    nameOf);

// Read from another working directory, where none of the files lies.
TEST(DesignChecks, RelativeLinkedImagesAreTakenFromTheDesignsFolder)
{
    const DesignFolder folder;
    // The second name is written as a URL, with %20 for the blank, and must still find the file
    // "logo one.png".
    folder.write("design.json", design(square(R"(, "image": "file:logo.png")") + ", "
                                       + square(R"(, "image": "file:images/logo%20one.png")")));
    QTemporaryDir elsewhere;
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    std::vector<PrintShape> shapes;
    // The error is kept and checked later, so that a refusal does not leave the test before the
    // working directory is restored.
    std::string error;
    try {
        shapes = host::readDesignFile(folder.path("design.json")).shapes;
    } catch (const host::DesignFileError& refusal) {
        error = refusal.what();
    }
    // The working directory belongs to the whole process, so it is put back before the assertions,
    // which may end the test, and before the temporary folder is removed.
    QDir::setCurrent(working);
    EXPECT_EQ(error, "");
    ASSERT_EQ(shapes.size(), 2u);
    // The links come back as URLs with the design's folder filled in, so they no longer depend on
    // where the process runs.
    EXPECT_EQ(QUrl(shapes[0].imageUri).toLocalFile(), folder.path("logo.png"));
    EXPECT_EQ(QUrl(shapes[1].imageUri).toLocalFile(), folder.path("images/logo one.png"));
}

} // namespace
