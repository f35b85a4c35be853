// The geometry spreadsheet over a cooked grid of 1,000,000 points: every P cell
// through TableModel::data against the bare cost of one zvGetAttributeFloatData for
// all values plus QString::number(v, 'g', 6) per value. The ratio bare / spreadsheet
// is the spreadsheet's efficiency (target: at least 0.6).
#include <benchmark/benchmark.h>
#include <zorvan.h>

#include <QString>
#include <vector>

#include "mainwindow/table_model.h"

namespace {

const char* const gridGraph = R"({"format": "zorvan.graph", "version": 1, "nodes": [
  {"path": "/obj/geo1", "type": "geo"},
  {"path": "/obj/geo1/grid1", "type": "grid", "parms": {"rows": 1000, "cols": 1000}}]})";

// One session holding the cooked grid for all runs of a benchmark.
class CookedGrid {
public:
    CookedGrid() {
        int32_t id = -1;
        zvCreateSession(&id);
        session = static_cast<unsigned>(id);
        zvLoadGraphString(session, gridGraph, false);
        int32_t count = 0;
        zvComposeChildNodeList(session, 0, 0, 0, 1, &count);
        std::vector<int32_t> ids(static_cast<size_t>(count));
        zvGetComposedChildNodeList(session, 0, ids.data(), count);
        grid = ids.back();
        zvCookNode(session, grid, nullptr);
        zvWaitCook(session, grid, -1);
        ZV_PartInfo part{};
        zvGetPartInfo(session, grid, 0, &part);
        points = part.pointCount;
    }
    ~CookedGrid() { zvCloseSession(session); }

    unsigned session = 0;
    int grid = -1;
    int points = 0;
};

void BM_SpreadsheetPCells(benchmark::State& state) {
    CookedGrid cooked;
    TableModel model(cooked.session);
    model.setNode(cooked.grid);
    int64_t characters = 0;
    for (auto _ : state) {
        // A fresh structure drops the cached pages, as after a recook.
        model.setNode(-1);
        model.setNode(cooked.grid);
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < 3; ++column) {
                characters += model.data(model.index(row, column)).toString().size();
            }
        }
    }
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cooked.points) * 3);
}
BENCHMARK(BM_SpreadsheetPCells)->Unit(benchmark::kMillisecond);

void BM_BareFloatsToText(benchmark::State& state) {
    CookedGrid cooked;
    int64_t characters = 0;
    std::vector<float> values(static_cast<size_t>(cooked.points) * 3);
    for (auto _ : state) {
        ZV_AttributeInfo info{};
        zvGetAttributeInfo(cooked.session, cooked.grid, 0, "P", ZV_ATTROWNER_POINT, &info);
        zvGetAttributeFloatData(cooked.session, cooked.grid, 0, "P", &info, -1, values.data(), 0,
                                cooked.points);
        for (float v : values) {
            characters += QString::number(static_cast<double>(v), 'g', 6).size();
        }
    }
    benchmark::DoNotOptimize(characters);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(cooked.points) * 3);
}
BENCHMARK(BM_BareFloatsToText)->Unit(benchmark::kMillisecond);

}  // namespace
