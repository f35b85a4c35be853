/*
 * Reads a node's structure into a State and shows its elements as table rows. setNode loads a
 * fresh State beside the shown one, and replaceState either swaps it in place, when the columns
 * match, or resets the model. Cell values are not part of that load: data() sends each cell to a
 * reader by the kind of its column, and the reader fetches and caches whole pages inside the
 * State. Replacing the State therefore also drops the cached values, which is how new values reach
 * the view after a recook.
 */
#include "mainwindow/table_model.h"

#include <QFont>
#include <algorithm>

#include "engine/capi.h"

namespace {

// Start and length of the page that holds row among count elements.
std::pair<int, int> pageRange(int page, int count) {
    // With 2500 elements, page 2 starts at 2048 and holds 452, while pages 0 and 1 hold 1024 each.
    // The page must begin before count, or the length would be negative; callers ensure this by
    // checking the row against count first.
    const int start = page * TableModel::pageSize;
    return {start, std::min(count - start, TableModel::pageSize)};
}

// Empties the whole cache at the limit instead of evicting single pages. This invalidates
// iterators into it, so callers run it after a failed lookup and take a new iterator from the
// insert that follows.
template <typename Cache>
void makeRoom(Cache& cache) {
    if (cache.size() >= TableModel::maxCachedPages) {
        cache.clear();
    }
}

// Owners other than primitives map to points, which is enough because loadGroups creates groups
// for these two owners alone.
ZV_GroupType groupType(BaseTableModel::AttributesOwner owner) {
    return owner == BaseTableModel::Primitives ? ZV_GROUPTYPE_PRIM : ZV_GROUPTYPE_POINT;
}

}  // namespace

TableModel::TableModel(unsigned session, QObject* parent) : BaseTableModel(parent), session_(session) {}

// Points leaves the switch and shares the final return, so a value outside the enumeration also
// yields a result.
ZV_AttributeOwner TableModel::ownerType(AttributesOwner owner) {
    switch (owner) {
        case Vertices:
            return ZV_ATTROWNER_VERTEX;
        case Primitives:
            return ZV_ATTROWNER_PRIM;
        case Detail:
            return ZV_ATTROWNER_DETAIL;
        case Points:
            break;
    }
    return ZV_ATTROWNER_POINT;
}

int TableModel::rowCount(const QModelIndex&) const {
    return state_.node < 0 ? 0 : state_.rows;
}

int TableModel::columnCount(const QModelIndex&) const {
    return state_.node < 0 ? 0 : static_cast<int>(state_.columns.size());
}

QString TableModel::handleText(int handle) const {
    return CApi(session_).text(handle);
}

// Builds the new State without touching state_, so that replaceState can still compare the two.
// For a negative node or a failed query the result carries the node and owner but no rows, columns
// or counts.
TableModel::State TableModel::loadState(int node, AttributesOwner owner) const {
    State state;
    state.node = node;
    state.owner = owner;
    ZV_PartInfo part{};
    if (node < 0 || zvGetPartInfo(session_, node, 0, &part) != ZV_RESULT_SUCCESS) {
        return state;
    }
    // Set after the part info was read, so an empty optional means there was no geometry to count,
    // as opposed to geometry with zero elements.
    state.counts = ElementCounts{std::max(part.pointCount, 0), std::max(part.vertexCount, 0),
                                 std::max(part.faceCount, 0)};
    switch (owner) {
        case Points:
            state.rows = part.pointCount;
            break;
        case Primitives:
            state.rows = part.faceCount;
            loadFaceOffsets(state, part);
            break;
        case Detail:
            state.rows = 1;
            break;
        case Vertices:
            loadFaceOffsets(state, part);
            // The offsets must be loaded first, since their last entry is the sum of the face
            // counts. The smaller number wins so that each row belongs to a face: 10 vertices with
            // faces summing to 8 give 8 rows. The list holds at least the leading 0, so back() is
            // valid even without faces.
            state.rows = std::min(std::max(part.vertexCount, 0), state.vertexOffsets.back());
            break;
    }
    // The point and face counts were taken as reported, so a negative one becomes an empty table
    // here.
    state.rows = std::max(state.rows, 0);
    // The order matters: loadGroups needs the final row count, and buildColumns needs the finished
    // attribute and group lists.
    loadAttributes(state, part);
    loadGroups(state, part);
    buildColumns(state);
    return state;
}

// Turns face sizes into running sums: faces of 4, 3 and 5 vertices give 0, 4, 7, 12. Face f then
// covers the vertex rows from entry f up to but excluding entry f + 1, which vertexLabel and
// elementValue rely on.
void TableModel::loadFaceOffsets(State& state, const ZV_PartInfo& part) const {
    const int faces = std::max(part.faceCount, 0);
    // Entries that the call leaves unwritten stay 0 and add no vertices.
    std::vector<int32_t> counts(static_cast<size_t>(faces), 0);
    zvGetFaceCounts(session_, state.node, 0, counts.data(), 0, faces);
    state.vertexOffsets.reserve(counts.size() + 1);
    state.vertexOffsets.push_back(0);
    for (int32_t count : counts) {
        state.vertexOffsets.push_back(state.vertexOffsets.back() + count);
    }
}

// Reads names and layout but no values. A failure to list the names leaves the table without
// attribute columns; a failure on one attribute affects that attribute alone.
void TableModel::loadAttributes(State& state, const ZV_PartInfo& part) const {
    const ZV_AttributeOwner owner = ownerType(state.owner);
    const int count = part.attributeCounts[owner];
    if (count <= 0) {
        return;
    }
    std::vector<int32_t> handles(static_cast<size_t>(count), -1);
    if (zvGetAttributeNames(session_, state.node, 0, owner, handles.data(), count) != ZV_RESULT_SUCCESS) {
        return;
    }
    for (int32_t handle : handles) {
        AttributeData attribute;
        attribute.name = handleText(handle).toStdString();
        if (zvGetAttributeInfo(session_, state.node, 0, attribute.name.c_str(), owner, &attribute.info) ==
                ZV_RESULT_SUCCESS &&
            attribute.info.exists != 0 && attribute.info.count > 0 && attribute.info.tupleSize > 0) {
            attribute.loaded = true;
            // Picks the letters in the column headers, rgba instead of xyzw.
            attribute.colour = attribute.info.typeInfo == ZV_TYPEINFO_COLOR || attribute.name == "Cd";
            attribute.string = attribute.info.storage == ZV_STORAGETYPE_STRING;
            // Integers of both widths go through the 64-bit reader, since a float could not hold
            // large ids exactly. What is neither string nor integer is read as float.
            attribute.integer = attribute.info.storage == ZV_STORAGETYPE_INT ||
                                attribute.info.storage == ZV_STORAGETYPE_INT64;
            attribute.components = attribute.info.tupleSize;
        }
        // An attribute whose info could not be used is kept too, with loaded false and one
        // component, so it gets a single column of blank cells.
        state.attributes.push_back(std::move(attribute));
    }
}

// Reads the names alone; groupValue asks for membership later, page by page. An empty table gets
// no group columns.
void TableModel::loadGroups(State& state, const ZV_PartInfo&) const {
    if ((state.owner != Points && state.owner != Primitives) || state.rows <= 0) {
        return;
    }
    ZV_GeoInfo geo{};
    if (zvGetGeoInfo(session_, state.node, &geo) != ZV_RESULT_SUCCESS) {
        return;
    }
    const int count = state.owner == Points ? geo.pointGroupCount : geo.primitiveGroupCount;
    if (count <= 0) {
        return;
    }
    std::vector<int32_t> handles(static_cast<size_t>(count), -1);
    if (zvGetGroupNames(session_, state.node, groupType(state.owner), handles.data(), count) !=
        ZV_RESULT_SUCCESS) {
        return;
    }
    for (int32_t handle : handles) {
        state.groups.push_back(GroupData{handleText(handle), {}});
    }
}

// Lays out the leading element columns, then attributes, then groups. Primitives with a
// three-component Cd and one group give {3,0,-1}, {1,0,0}, {1,0,1}, {1,0,2}, {2,0,-1}. The middle
// number indexes the attribute or group list, so those lists must not be reordered afterwards.
void TableModel::buildColumns(State& state) const {
    if (state.owner == Vertices) {
        state.columns.push_back({0, 0, -1});
    } else if (state.owner == Primitives) {
        state.columns.push_back({3, 0, -1});
    } else if (state.owner == Detail) {
        for (int element = 0; element < 3; ++element) {
            state.columns.push_back({4, element, -1});
        }
    }
    for (size_t i = 0; i < state.attributes.size(); ++i) {
        const int components = state.attributes[i].components;
        // Component -1 marks an attribute shown in one column: the header then has no suffix, and
        // attributeValue reads component 0.
        if (components < 2) {
            state.columns.push_back({1, static_cast<int>(i), -1});
        } else {
            for (int c = 0; c < components; ++c) {
                state.columns.push_back({1, static_cast<int>(i), c});
            }
        }
    }
    for (size_t i = 0; i < state.groups.size(); ++i) {
        state.columns.push_back({2, static_cast<int>(i), -1});
    }
}

// Tells whether the shown headers and alignment would still be right for the new State. Comparing
// the columns also catches a changed tuple size, as 3 to 4 components adds a column. Row and
// element counts are left out on purpose, so a recook that only adds points is still an in-place
// update.
bool TableModel::sameStructure(const State& a, const State& b) const {
    if (a.node != b.node || a.owner != b.owner || a.columns != b.columns ||
        a.attributes.size() != b.attributes.size() || a.groups.size() != b.groups.size()) {
        return false;
    }
    for (size_t i = 0; i < a.attributes.size(); ++i) {
        const AttributeData& x = a.attributes[i];
        const AttributeData& y = b.attributes[i];
        if (x.name != y.name || x.colour != y.colour || x.string != y.string) {
            return false;
        }
    }
    for (size_t i = 0; i < a.groups.size(); ++i) {
        if (a.groups[i].name != b.groups[i].name) {
            return false;
        }
    }
    return true;
}

void TableModel::setNode(int node) {
    State next = loadState(node, owner_);
    // Must be worked out before replaceState overwrites state_ and empties next.
    const bool countsChanged = next.counts != state_.counts || next.node != state_.node;
    replaceState(std::move(next));
    // Emitted after the swap, so a slot that calls elementCounts() reads the new counts.
    if (countsChanged) {
        emit elementCountsChanged();
    }
}

// The in-place path lets views keep their selection, scroll position and column widths, which a
// model reset would disturb. State is moved between the begin and end calls because views may
// query the model from the signals these send.
void TableModel::replaceState(State next) {
    if (sameStructure(state_, next)) {
        const int oldRows = state_.rows;
        const int newRows = next.rows;
        if (newRows > oldRows) {
            // Both bounds are inclusive: going from 10 to 13 rows announces rows 10 to 12, and
            // going back removes the same range.
            beginInsertRows(QModelIndex(), oldRows, newRows - 1);
            state_ = std::move(next);
            endInsertRows();
        } else if (newRows < oldRows) {
            beginRemoveRows(QModelIndex(), newRows, oldRows - 1);
            state_ = std::move(next);
            endRemoveRows();
        } else {
            // Needed even with equal row counts, because the new State comes with empty page
            // caches.
            state_ = std::move(next);
        }
        const int columns = static_cast<int>(state_.columns.size());
        if (state_.rows > 0 && columns > 0) {
            // Old and new values are not compared, so the whole table is announced. The display
            // role suffices, since equal structure means equal alignment.
            emit dataChanged(index(0, 0), index(state_.rows - 1, columns - 1), {Qt::DisplayRole});
        }
        // Vertex labels depend on the face sizes, which can change while the row count stays the
        // same. Other owners label rows by number.
        if (state_.owner == Vertices && state_.rows > 0) {
            emit headerDataChanged(Qt::Vertical, 0, state_.rows - 1);
        }
        return;
    }
    beginResetModel();
    state_ = std::move(next);
    // Not needed on the in-place path, where the node and attribute names are known to be equal.
    currentNode_ = state_.node;
    headerLabels_.clear();
    for (const AttributeData& attribute : state_.attributes) {
        headerLabels_.push_back(QString::fromStdString(attribute.name));
    }
    endResetModel();
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || state_.node < 0 || index.row() >= state_.rows ||
        index.column() >= static_cast<int>(state_.columns.size())) {
        return {};
    }
    const Column& column = state_.columns[static_cast<size_t>(index.column())];
    if (role == Qt::TextAlignmentRole) {
        // Strings align left; numbers, group flags and element counts align right.
        const bool left = column.kind == 1 && state_.attributes[static_cast<size_t>(column.index)].string;
        return QVariant::fromValue(Qt::Alignment((left ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    switch (column.kind) {
        case 2:
            return groupValue(state_.groups[static_cast<size_t>(column.index)], index.row());
        case 1:
            return attributeValue(state_.attributes[static_cast<size_t>(column.index)], index.row(),
                                  column.component);
        case 3:
        case 4:
            return elementValue(column, index.row());
        default: {
            const int point = vertexPoint(index.row());
            // vertexPoint gives -1 when no point was delivered, which shows as a blank cell.
            return point < 0 ? QVariant() : QVariant(point);
        }
    }
}

// Finds the page of the row, loads it on the first request and picks one value from the
// interleaved tuples. Row 1500, component 2 of a three-component attribute lies in page 1 at 476 *
// 3 + 2 = 1430.
QVariant TableModel::attributeValue(const AttributeData& attribute, int row, int component) const {
    // Besides blanking rows beyond the attribute's own count, this guarantees that the page starts
    // inside it, as pageRange requires.
    if (!attribute.loaded || row >= attribute.info.count) {
        return {};
    }
    const int page = row / pageSize;
    const size_t at = static_cast<size_t>(row % pageSize) * static_cast<size_t>(attribute.components) +
                      static_cast<size_t>(std::max(component, 0));
    // Shared by the three value types: works out the page's range and buffer size and hands the
    // reader a copy of the info, so the call cannot alter the stored one.
    const auto fetch = [&](auto&& copy) {
        const auto [start, length] = pageRange(page, attribute.info.count);
        ZV_AttributeInfo info = attribute.info;
        return copy(&info, start, length,
                    static_cast<size_t>(length) * static_cast<size_t>(attribute.components));
    };
    if (attribute.string) {
        auto found = attribute.stringPages.find(page);
        if (found == attribute.stringPages.end()) {
            makeRoom(attribute.stringPages);
            // A failed read is cached as an empty page. Its cells stay blank and the engine is not
            // asked again on each repaint, until the cache is cleared or the State replaced.
            found = attribute.stringPages.insert(
                page, fetch([&](ZV_AttributeInfo* info, int start, int length, size_t values) {
                    std::vector<int32_t> handles(values, -1);
                    std::vector<QString> texts;
                    if (zvGetAttributeStringData(session_, state_.node, 0, attribute.name.c_str(), info,
                                                 handles.data(), start, length) == ZV_RESULT_SUCCESS) {
                        texts.reserve(values);
                        for (int32_t handle : handles) {
                            // Handles are resolved while the page loads, so later repaints need no
                            // engine call per string.
                            texts.push_back(handleText(handle));
                        }
                    }
                    return texts;
                }));
        }
        return at < found->size() ? QVariant((*found)[at]) : QVariant();
    }
    if (attribute.integer) {
        auto found = attribute.integerPages.find(page);
        if (found == attribute.integerPages.end()) {
            makeRoom(attribute.integerPages);
            found = attribute.integerPages.insert(
                page, fetch([&](ZV_AttributeInfo* info, int start, int length, size_t values) {
                    std::vector<int64_t> numbers(values, 0);
                    if (zvGetAttributeInt64Data(session_, state_.node, 0, attribute.name.c_str(), info, -1,
                                                numbers.data(), start, length) != ZV_RESULT_SUCCESS) {
                        numbers.clear();
                    }
                    return numbers;
                }));
        }
        return at < found->size() ? QVariant(QString::number((*found)[at])) : QVariant();
    }
    PageMemo<float>& memo = attribute.floatMemo;
    // The memo starts at page -1, which no row maps to, so the first read always takes the lookup.
    if (memo.page != page) {
        auto found = attribute.floatPages.find(page);
        if (found == attribute.floatPages.end()) {
            makeRoom(attribute.floatPages);
            found = attribute.floatPages.insert(
                page, fetch([&](ZV_AttributeInfo* info, int start, int length, size_t values) {
                    std::vector<float> floats(values, 0.0f);
                    if (zvGetAttributeFloatData(session_, state_.node, 0, attribute.name.c_str(), info, -1,
                                                floats.data(), start, length) != ZV_RESULT_SUCCESS) {
                        floats.clear();
                    }
                    return floats;
                }));
        }
        // The vector's buffer stays put while the hash moves its entries; a cleared cache
        // is always followed by this refill, so the memo never outlives its page.
        memo = {page, found->data(), found->size()};
    }
    // Six significant digits: 1234567 shows as 1.23457e+06. A page that failed to load has size 0
    // and gives a blank.
    return at < memo.size ? QVariant(QString::number(static_cast<double>(memo.values[at]), 'g', 6))
                          : QVariant();
}

QVariant TableModel::elementValue(const Column& column, int row) const {
    if (column.kind == 3) {
        const std::vector<int>& offsets = state_.vertexOffsets;
        const auto next = static_cast<size_t>(row) + 1;
        // With offsets 0, 4, 7, 12, row 1 gives 7 - 4 = 3 vertices.
        return next < offsets.size() ? QVariant(offsets[next] - offsets[next - 1]) : QVariant();
    }
    if (!state_.counts) {
        return {};
    }
    const ElementCounts& counts = *state_.counts;
    const int values[] = {counts.points, counts.vertices, counts.primitives};
    // The column's index, 0 to 2 as set by buildColumns, selects from this order and must match
    // the header names in headerData.
    return values[column.index];
}

// Gives 1 for a member and 0 otherwise, caching membership by page.
int TableModel::groupValue(const GroupData& group, int row) const {
    const int page = row / pageSize;
    auto found = group.pages.find(page);
    if (found == group.pages.end()) {
        makeRoom(group.pages);
        const auto [start, length] = pageRange(page, state_.rows);
        std::vector<int> membership(static_cast<size_t>(length), 0);
        uint8_t uniform = 0;
        const QByteArray name = group.name.toUtf8();
        if (zvGetGroupMembership(session_, state_.node, 0, groupType(state_.owner), name.constData(),
                                 &uniform, membership.data(), start, length) != ZV_RESULT_SUCCESS) {
            // Overwrites whatever a failed call may have written, so the page reads as no members;
            // attribute cells go blank in that case instead.
            std::fill(membership.begin(), membership.end(), 0);
        }
        found = group.pages.insert(page, std::move(membership));
    }
    const size_t at = static_cast<size_t>(row % pageSize);
    return at < found->size() && (*found)[at] != 0 ? 1 : 0;
}

int TableModel::vertexPoint(int row) const {
    const int page = row / pageSize;
    auto found = state_.vertexPointPages.find(page);
    if (found == state_.vertexPointPages.end()) {
        makeRoom(state_.vertexPointPages);
        const auto [start, length] = pageRange(page, state_.rows);
        // Entries not filled by the call stay -1, which data() shows as blank.
        std::vector<int> points(static_cast<size_t>(length), -1);
        zvGetVertexList(session_, state_.node, 0, points.data(), start, length);
        found = state_.vertexPointPages.insert(page, std::move(points));
    }
    const size_t at = static_cast<size_t>(row % pageSize);
    return at < found->size() ? (*found)[at] : -1;
}

// Names a vertex by its face and its place in that face. With offsets 0, 4, 7, 12, row 5 finds 7
// at position 2, so n is 2 and the label is 1:1.
QString TableModel::vertexLabel(int row) const {
    const std::vector<int>& offsets = state_.vertexOffsets;
    if (offsets.size() < 2) {
        return {};
    }
    // The first offset greater than row ends the face that holds it. Searching for strictly
    // greater also skips empty faces: with 0, 4, 4, 7, row 4 belongs to face 2, not to the empty
    // face 1.
    const auto upper = std::upper_bound(offsets.begin(), offsets.end(), row);
    const auto n = static_cast<size_t>(upper - offsets.begin());
    // A row at or past the last offset lies in no face.
    if (n < 1 || n > offsets.size() - 1) {
        return {};
    }
    return QStringLiteral("%1:%2").arg(n - 1).arg(row - offsets[n - 1]);
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (state_.node < 0) {
        return {};
    }
    if (orientation == Qt::Vertical) {
        if (role != Qt::DisplayRole || section < 0 || section >= state_.rows) {
            return {};
        }
        return state_.owner == Vertices ? vertexLabel(section) : QString::number(section);
    }
    if (section < 0 || section >= static_cast<int>(state_.columns.size())) {
        return {};
    }
    const Column& column = state_.columns[static_cast<size_t>(section)];
    if (column.kind == 2) {
        const QString& name = state_.groups[static_cast<size_t>(column.index)].name;
        switch (role) {
            case Qt::DisplayRole:
                return name;
            case Qt::ToolTipRole:
                return (state_.owner == Points ? tr("Point group ") : tr("Primitive group ")) + name;
            case Qt::FontRole: {
                QFont font;
                font.setItalic(true);
                return font;
            }
            default:
                return {};
        }
    }
    if (column.kind == 1) {
        const AttributeData& attribute = state_.attributes[static_cast<size_t>(column.index)];
        const QString name = QString::fromStdString(attribute.name);
        if (role == Qt::DisplayRole) {
            if (column.component < 0) {
                return name;
            }
            // There are letters for four components only, so larger tuples are numbered, as in
            // name[5]. This check also keeps the letter index below in range.
            if (attribute.components > 4) {
                return name + QStringLiteral("[%1]").arg(column.component);
            }
            const char* letters = attribute.colour ? "rgba" : "xyzw";
            return name + QLatin1Char('.') + QLatin1Char(letters[column.component]);
        }
        if (role == Qt::ToolTipRole) {
            return attribute.components < 2 ? name
                                            : tr("%1 (%2 components)").arg(name).arg(attribute.components);
        }
        return {};
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    // The element columns have no entry in the attribute or group lists, so their titles are fixed
    // here.
    switch (column.kind) {
        case 3:
            return tr("Vertices");
        case 4: {
            const QString names[] = {tr("Points"), tr("Vertices"), tr("Primitives")};
            return names[column.index];
        }
        default:
            return tr("Point");
    }
}
