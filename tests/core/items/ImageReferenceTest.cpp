// Loading the image an item description refers to: embedded "data:" images,
// linked "file:" images, and the texts of the failures.
#include "items/ImageReference.h"

#include "QtPrinters.h"
#include "TestImages.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <string>

#include <sys/stat.h>

namespace {

const QString kEmbeddedFailure = QStringLiteral("Could not load embedded image.");

// There are two ways of not loading. A failure text means that data was decoded but gave no image;
// an empty text means that the reference is not a base64 image reference at all, or that it
// carries no data.
struct EmbeddedCase {
    std::string name;
    QString uri;
    bool loads;
    QString failure;
};

class EmbeddedImage : public ::testing::TestWithParam<EmbeddedCase> {};

TEST_P(EmbeddedImage, LoadsOnlyBase64ImagesAndReportsBytesThatAreNoImage)
{
    const EmbeddedCase& row = GetParam();
    const ReferencedImage result = loadReferencedImage(row.uri);
    EXPECT_EQ(!result.image.isNull(), row.loads);
    if (row.loads) {
        // A null image has the size 0 x 0, so the size is compared only for rows that are expected
        // to load.
        EXPECT_EQ(result.image.size(), QSize(4, 2));
    }
    EXPECT_EQ(result.failure, row.failure);
}

// "WrongFormat" carries the same PNG bytes as "Base64Png" and differs only in the media type.
// "OtherEncoding", "NoEncoding" and "UpperCasePrefix" also hold valid image data, yet end without
// image and without failure text: the prefix is matched in lower case, and the base64 marker is
// required.
INSTANTIATE_TEST_SUITE_P(
    References, EmbeddedImage,
    ::testing::Values(
        EmbeddedCase{"Base64Png", "data:image/png;base64," + base64Png(QSize(4, 2)), true, {}},
        // The format comes from the media type; a wrong one does not load.
        EmbeddedCase{"WrongFormat", "data:image/jpeg;base64," + base64Png(QSize(4, 2)), false, kEmbeddedFailure},
        EmbeddedCase{"OtherEncoding", "data:image/png;charset=x," + base64Png(QSize(4, 2)), false, {}},
        EmbeddedCase{"Garbage", "data:image/png;base64,bm90IGFuIGltYWdl", false, kEmbeddedFailure},
        EmbeddedCase{"NothingToDecode", "data:image/png;base64,", false, {}},
        EmbeddedCase{"NoEncoding", "data:image/png," + base64Png(QSize(4, 2)), false, {}},
        EmbeddedCase{"UpperCasePrefix", "DATA:image/png;base64," + base64Png(QSize(4, 2)), false, {}},
        EmbeddedCase{"Empty", "", false, {}},
        EmbeddedCase{"OtherScheme", "http://example.invalid/a.png", false, {}}),
    [](const ::testing::TestParamInfo<EmbeddedCase>& info) { return info.param.name; });

// GoogleTest builds a new fixture for each test, so each test gets its own temporary folder, which
// is removed with everything in it when the fixture goes.
class LinkedImage : public ::testing::Test {
protected:
    QString pathOf(const QString& name) const { return dir.path() + "/" + name; }

    // The content is a 4 x 2 PNG whatever extension the name has. The check is an EXPECT because
    // ASSERT macros return without a value and do not compile in a function that returns one. The
    // file is closed when the QFile goes out of scope, so the bytes are on disk before the caller
    // loads them.
    QString writePng(const QString& name) const
    {
        QFile file(pathOf(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(pngBytes(QSize(4, 2)));
        return file.fileName();
    }

    // The text carries the plain path, not the "file:" URL that was passed in.
    static QString failureFor(const QString& path) { return "Could not load linked image: " + path; }

    QTemporaryDir dir;
};

TEST_F(LinkedImage, LoadsAFileNamedByALocalFileUrl)
{
    const QString path = writePng("a b.png");
    const QString uri = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
    // Makes sure that the URL really is percent-encoded; otherwise the comparison with the plain
    // path below would not exercise the decoding.
    ASSERT_TRUE(uri.contains("%20"));
    EXPECT_EQ(linkedImagePath(uri), path);
    const ReferencedImage result = loadReferencedImage(uri);
    EXPECT_EQ(result.image.size(), QSize(4, 2));
    EXPECT_TRUE(result.failure.isEmpty());
}

TEST_F(LinkedImage, GuessesTheFormatFromTheContent)
{
    const QString path = writePng("picture.dat");
    EXPECT_EQ(loadReferencedImage("file://" + path).image.size(), QSize(4, 2));
}

TEST_F(LinkedImage, AMissingFileNamesThePath)
{
    const QString path = pathOf("missing.png");
    const ReferencedImage result = loadReferencedImage("file://" + path);
    EXPECT_TRUE(result.image.isNull());
    EXPECT_EQ(result.failure, failureFor(path));
}

TEST_F(LinkedImage, AFileThatIsNoImageFails)
{
    QFile file(pathOf("notes.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    // QFile buffers its writes and this object stays alive, so without the close the loader could
    // find an empty file.
    file.close();
    EXPECT_EQ(loadReferencedImage("file://" + file.fileName()).failure, failureFor(file.fileName()));
}

// A pipe without a writer would block an ordinary open, a device would never
// end: neither is read.
TEST_F(LinkedImage, RefusesPipesDevicesAndFoldersAtOnce)
{
    const QString fifo = pathOf("pipe.png");
    // Mode 0600 lets the owner read and write, so missing permissions are not what makes the load
    // fail.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    // The pipe and the folder have names ending in ".png", so the refusal has to come from the
    // kind of file and not from its extension.
    for (const QString& path : {fifo, QStringLiteral("/dev/zero"), pathOf("folder.png")}) {
        const ReferencedImage result = loadReferencedImage("file://" + path);
        EXPECT_TRUE(result.image.isNull()) << path.toStdString();
        EXPECT_EQ(result.failure, failureFor(path));
    }
}

} // namespace
