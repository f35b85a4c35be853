// The geometry spreadsheet over the C API: the structure is read on setNode,
// values page by page (1024 elements) as the view asks for cells. Rows list the
// elements even without attributes: vertices lead with their point, primitives with
// their vertex count, and the detail row holds the element counts.
#pragma once

#include <zorvan.h>

#include <QHash>
#include <optional>
#include <string>
#include <vector>

#include "mainwindow/base_table_model.h"

class TableModel : public BaseTableModel {
    Q_OBJECT

public:
    static constexpr int pageSize = 1024;
    static constexpr int maxCachedPages = 256;

    explicit TableModel(unsigned session, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    void setNode(int node) override;

    static ZV_AttributeOwner ownerType(AttributesOwner owner);

    struct ElementCounts {
        int points = 0;
        int vertices = 0;
        int primitives = 0;
        bool operator==(const ElementCounts&) const = default;
    };
    // The counts of the shown geometry; none without a node or cooked geometry.
    std::optional<ElementCounts> elementCounts() const { return state_.counts; }

signals:
    // The counts changed, or the node they are read from did.
    void elementCountsChanged();

private:
    // The page that the last cell read came from, so that neighbouring cells skip the lookup.
    template <typename T>
    struct PageMemo {
        int page = -1;
        const T* values = nullptr;
        size_t size = 0;
    };

    struct AttributeData {
        std::string name;
        ZV_AttributeInfo info{};
        bool loaded = false;
        bool colour = false;
        bool string = false;
        bool integer = false;
        int components = 1;
        mutable QHash<int, std::vector<float>> floatPages;
        mutable QHash<int, std::vector<int64_t>> integerPages;
        mutable QHash<int, std::vector<QString>> stringPages;
        mutable PageMemo<float> floatMemo;
    };

    struct GroupData {
        QString name;
        mutable QHash<int, std::vector<int>> pages;
    };

    struct Column {
        // 0 the vertex's point, 1 an attribute, 2 a group, 3 the primitive's vertex count,
        // 4 an element count of the detail (index 0 points, 1 vertices, 2 primitives)
        int kind;
        int index;
        int component;
        bool operator==(const Column&) const = default;
    };

    struct State {
        int node = -1;
        AttributesOwner owner = Points;
        int rows = 0;
        std::vector<AttributeData> attributes;
        std::vector<GroupData> groups;
        std::vector<Column> columns;
        std::optional<ElementCounts> counts;
        // Vertices and primitives owners: 0, then the running sums of the faces' vertex counts.
        std::vector<int> vertexOffsets;
        mutable QHash<int, std::vector<int>> vertexPointPages;
    };

    void replaceState(State next);
    State loadState(int node, AttributesOwner owner) const;
    void loadFaceOffsets(State& state, const ZV_PartInfo& part) const;
    void loadAttributes(State& state, const ZV_PartInfo& part) const;
    void loadGroups(State& state, const ZV_PartInfo& part) const;
    void buildColumns(State& state) const;
    bool sameStructure(const State& a, const State& b) const;
    QVariant attributeValue(const AttributeData& attribute, int row, int component) const;
    int groupValue(const GroupData& group, int row) const;
    int vertexPoint(int row) const;
    QString vertexLabel(int row) const;
    QVariant elementValue(const Column& column, int row) const;
    QString handleText(int handle) const;

    unsigned session_;
    State state_;
};
