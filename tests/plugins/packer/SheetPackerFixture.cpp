// Loading the packing plug-in and putting items into its scene.
#include "SheetPackerFixture.h"

#include "DrawnOutlineOracle.h"

#include "items/LayoutItem.h"

#include <QPainterPath>

#include <typeinfo>

// A failed ASSERT leaves SetUp at once, and GoogleTest then skips the test body, so no test runs
// with a plugin that was never filled in.
void SheetPackerFixture::SetUp()
{
    library = platform::loadLibrary(SHEET_PACKER_PATH);
    ASSERT_NE(library, 0u) << platform::lastLibraryError();
    getPlugin = platform::findFunction<GetAlgorithmPluginFunction>(library, "tarvo_algorithm_get_plugin");
    ASSERT_NE(getPlugin, nullptr);
    plugin = getPlugin();
}

LayoutItem* SheetPackerFixture::makeLeaf(const QPolygonF& outline, QPointF position, int requestedId)
{
    // The 1 x 1 rectangle only serves to set the position; setPath then replaces its shape with
    // the outline, given in the item's own coordinates.
    LayoutItem* item = fixture.makeItem(QRectF(position, QSizeF(1, 1)), Qt::black, 1.0f, requestedId);
    QPainterPath path;
    path.addPolygon(outline);
    item->setPath(path);
    return item;
}

LayoutItem* SheetPackerFixture::addItem(const QPolygonF& outline, QPointF position, int requestedId)
{
    LayoutItem* item = makeLeaf(outline, position, requestedId);
    fixture.scene.addItem(item);
    item->setSelected(true);
    return item;
}

LayoutItem* SheetPackerFixture::addGroup(const QList<LayoutItem*>& members, QPointF position)
{
    LayoutItem* group = fixture.makeGroup(members);
    group->setPos(position);
    fixture.scene.addItem(group);
    group->setSelected(true);
    return group;
}

std::shared_ptr<Algorithm> SheetPackerFixture::packer(const QMap<QString, QVariant>& values)
{
    // Works on a copy, so the plug-in's defaults stay intact for the next call. A key in values
    // that matches no parameter name is ignored, and the default then applies.
    QList<AlgorithmParameter> parameters = plugin.descriptor.parameters;
    for (AlgorithmParameter& parameter : parameters) {
        if (values.contains(parameter.name))
            parameter.value = values.value(parameter.name);
    }
    // Passing destroy as the deleter lets the plug-in free the object it created itself.
    return std::shared_ptr<Algorithm>(plugin.create(&fixture.scene, parameters), plugin.destroy);
}

std::vector<std::string> SheetPackerFixture::problems(const QList<LayoutItem*>& items, QSizeF bed) const
{
    return drawnoracle::packingProblems(fixture.scene, items, drawnoracle::bedArea(bed.width(), bed.height()));
}

int countOf(const Algorithm& algorithm, const char* typeName)
{
    int count = 0;
    for (const auto& child : algorithm.children) {
        // A substring test copes with mangled type names. "CreateCommand" does not match
        // CreateJobCommand, because "Job" stands between the two words.
        if (QByteArray(typeid(*child).name()).contains(typeName))
            ++count;
    }
    return count;
}
