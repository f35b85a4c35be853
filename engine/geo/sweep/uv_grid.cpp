/*
 * Writes texture coordinates onto the swept surface, u into component 0 and v into component 1.
 * computePieceUVs works in two parallel passes: prepare finds each piece's multipliers and, if
 * lengths count, a table of v per row, and write then reads them for each span, so the first pass
 * must end before the second starts. When v comes from a backbone attribute, that pass writes u at
 * most and backboneV fills v. The public functions pick float or double from the destination's
 * storage and leave other storages untouched.
 */
#include "geo/sweep/uv_grid.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <cmath>

#include "geo/sweep/grid_values.h"
#include "geo/sweep/uv_pages.h"

namespace zv::geo::sweep {

namespace {

// Rounds to a whole number of repeats, but at least one: 0.3 gives 1 and 3.6 gives 4. In the
// default rounding mode halves go to the even neighbour, so 2.5 gives 2.
double snap(double x) {
    return std::max(1.0, std::nearbyint(x));
}

// The u and v multipliers of a measured piece; noExtent when v falls back
// to the row index.
struct Multipliers {
    double u = 1;
    double v = 1;
    bool noExtent = false;
};

Multipliers multipliers(const UvSettings& s, const PieceLengths& l, double su, double sv) {
    Multipliers k{su, sv, false};
    const double total = l.total;
    // Makes v reach sv at the end of the piece. A piece of zero length cannot be divided by, so v
    // then runs over the row index instead.
    const auto vOverTotal = [&] {
        if (total != 0) {
            k.v = sv / total;
        } else {
            k.v = sv;
            k.noExtent = true;
        }
    };
    // Adjusts the scale so that v ends on a whole number. With sv = 0.3 and a total of 12, 3.6
    // snaps to 4, the multiplier becomes 4 / 12 and v ends at 4.
    const auto vSnapped = [&] {
        if (total != 0) {
            k.v = snap(sv * total) / total;
        } else {
            k.v = 1;
            k.noExtent = true;
        }
    };
    const double a = su * l.meanRow;
    switch (s.uMode) {
        case 0:
            if (s.vMode == 0) {
                vOverTotal();
                break;
            }
            // Tests the length the branches below divide by, which depends on propScalePerCurve.
            if ((s.propScalePerCurve ? l.longestRow : l.proportional) == 0) {
                k.v = 1;
                k.noExtent = true;
            } else if (s.vMode == 2) {
                k.v = s.propScalePerCurve ? sv / l.longestRow : sv;
            } else if (!s.propScalePerCurve) {
                k.v = snap(sv * l.proportional) / l.proportional;
            } else if (total != 0) {
                // With sv = 1, a total of 10 and a longest row of 3, 3.33 snaps to 3 and the
                // multiplier is 0.3, so v ends at 3 over the whole length.
                k.v = snap(sv * total / l.longestRow) / total;
            } else {
                k.v = 1;
                k.noExtent = true;
            }
            break;
        case 1:
            if (s.vMode == 0) {
                k.u = total != 0 ? snap(a / total) : snap(a);
                vOverTotal();
            } else if (s.vMode == 1) {
                k.u = snap(a);
                vSnapped();
            } else {
                k.u = snap(a);
                // v is stretched by the same ratio that the snap applied to u, which keeps their
                // proportion: a = 2.5 snaps to 2, so v is multiplied by 0.8.
                k.v = a != 0 ? sv * k.u / a : sv;
            }
            break;
        default:
            if (s.vMode == 0) {
                k.u = total != 0 ? a / total : a;
                vOverTotal();
            } else if (s.vMode == 1) {
                // Has to come before u is set, because u is scaled by the ratio of the snapped
                // multiplier k.v to sv.
                vSnapped();
                // A v scale of 0 leaves u unscaled by the snap.
                k.u = total != 0 && sv != 0 ? a * (k.v / sv) : a;
            } else {
                k.u = a;
            }
            break;
    }
    return k;
}

// Rounds through the destination's precision.
template <class T>
double narrow(double x) {
    return static_cast<double>(static_cast<T>(x));
}

// How one piece's u and v are scaled, and where its v table starts.
struct PieceScale {
    double u = 1;
    double v = 1;
    bool lengthV = false;
    int64_t table = 0;
};

template <class T>
class PieceUvs {
public:
    // Holds references only, so the settings, scratch, job and both arrays must outlive it. T must
    // match the destination's storage, or std::get throws.
    PieceUvs(const UvSettings& s, const Scratch& scratch, const UvSource& job, const UvJobInputs& in,
             TrackedVector<PieceScale>& scales, TrackedVector<double>& tables)
        : s_(s),
          scratch_(scratch),
          job_(job),
          in_(in),
          values_(std::get<PageAttribute<T>>(job.dest->values)),
          scales_(scales),
          tables_(tables),
          vertexOwner_(job.destOwner == 1),
          computesU_(job.computed || !job.cross),
          hasUSource_(job.cross || job.computed) {}

    // The multipliers and, for length-weighted v, the v table of piece k.
    void prepare(size_t k) {
        const Piece& p = scratch_.pieces[k];
        const Grid& g = scratch_.grids[k];
        PieceScale& scale = scales_[k];
        // Rows are measured only if something uses the lengths: a u that does not come straight
        // from an attribute, or a v that is not taken from the backbone.
        const bool measured = in_.lengthWeighted && (computesU_ || !job_.backbone);
        Multipliers mul{in_.uScale, in_.vScale, false};
        if (measured) {
            measureRows(s_, p, g, measureCapRows(s_, p), rows_);
            mul = multipliers(s_, sumRows(p, rows_), in_.uScale, in_.vScale);
        }
        scale.u = narrow<T>(mul.u);
        scale.v = mul.v;
        // Without an extent there is nothing to weigh by, so write falls back to even steps per
        // row.
        scale.lengthV = measured && !mul.noExtent && !job_.backbone;
        if (scale.lengthV) {
            lengthWeightedV(p, g, mul.v, tables_.data() + scale.table);
        }
    }

    // u and v of the elements that span k writes.
    void write(size_t k) {
        const Span& span = scratch_.spans[k];
        // The span at row 0 writes for the whole piece. Later spans write only if the piece is
        // split and the values sit on vertices, where each span has its own; points would
        // otherwise be written more than once.
        if (span.firstRow != 0 && (!span.split || !vertexOwner_)) {
            return;
        }
        const auto piece = static_cast<size_t>(span.piece);
        const Piece& p = scratch_.pieces[piece];
        const Grid& g = scratch_.grids[piece];
        const PieceScale& scale = scales_[piece];
        if (hasUSource_) {
            int64_t first = p.firstPoint;
            int64_t end = p.firstPoint + p.pointCount;
            if (vertexOwner_) {
                // A split span ends where the next span of its piece begins, and the last one ends
                // with the piece. In a piece of 60 vertices from 100 on, spans starting at 100 and
                // 120 cover 100 to 119 and 120 to 159. This needs a piece's spans to lie next to
                // each other, in order.
                first = span.split ? span.firstVertex : p.firstVertex;
                end = p.firstVertex + p.vertexCount;
                if (span.split && k + 1 < scratch_.spans.size() &&
                    scratch_.spans[k + 1].piece == span.piece) {
                    end = scratch_.spans[k + 1].firstVertex;
                }
            }
            uFromSamples(first, end, scale.u);
        } else if (in_.shapeColumnUs && !in_.shapeColumnUs->empty()) {
            uFromShape(span, p, g, scale.u);
        }
        if (job_.backbone) {
            return;
        }
        if (scale.lengthV) {
            const double* table = tables_.data() + scale.table;
            // The last table entry doubles as the cap value, so a cap meets the end of the surface
            // at the same v.
            writeV(span, p, g, CapValues{false, 0, table[p.rows]},
                   [&](int64_t i, int64_t j) { return table[s_.swapRowsColumns ? j : i]; });
            return;
        }
        const T full = static_cast<T>(scale.v);
        // Even steps, worked out in the destination's type: full = 1 over 4 rows gives 0.75 at row
        // 3. No rows would divide by zero, so the step is then 0.
        const T step = p.rows == 0 ? T(0) : full / static_cast<T>(p.rows);
        writeV(span, p, g, CapValues{false, 0, full}, [&](int64_t i, int64_t j) {
            return static_cast<T>(static_cast<T>(s_.swapRowsColumns ? j : i) * step);
        });
    }

private:
    // x is a cross-section vertex. The computed table is indexed by it directly, while a point
    // attribute is reached through the vertex's point.
    double crossValue(int64_t x) const {
        if (job_.computed) {
            return (*in_.crossSectionUs)[static_cast<size_t>(x)];
        }
        if (job_.crossOwner != 1) {
            x = in_.crossSections->vertexPoint.get(x, 0);
        }
        return job_.cross->getAsDouble(x, 0);
    }

    void uFromSamples(int64_t first, int64_t end, double mu) {
        const UnfilledVector<CsSample>& samples =
            vertexOwner_ ? scratch_.vertexSamples : scratch_.pointSamples;
        // The u at the closing end of a cross section. Only vertices can use it, because a point
        // there holds a single value for both ends.
        const double seam = in_.reversed ? 0 : 1;
        PrivateWriter<T> writer(values_);
        for (int64_t e = first; e < end; ++e) {
            const CsSample& sample = samples[static_cast<size_t>(e)];
            if (sample.a < 0) {
                continue;
            }
            double u = 0;
            // Bit 1 marks a blend, bit 2 puts A on the seam and bit 4 puts B there. With ua = 0.8,
            // B on the seam at 1 and a weight of 0.25, u is 0.85.
            if ((sample.code & 1) == 0) {
                u = (sample.code & 2) != 0 && vertexOwner_ ? seam : narrow<T>(crossValue(sample.a));
            } else {
                const double ua = narrow<T>(crossValue(sample.a));
                const double ub =
                    (sample.code & 4) != 0 && vertexOwner_ ? seam : narrow<T>(crossValue(sample.b));
                u = narrow<T>(narrow<T>(narrow<T>(ub - ua) * sample.weight) + ua);
            }
            // The flip works on the unscaled 0 to 1 range and so must precede the multiplier: 0.25
            // flips to 0.75, and a multiplier of 4 makes it 3. A u read from an attribute is not
            // multiplied.
            if (in_.flip) {
                u = narrow<T>(1 - u);
            }
            if (job_.computed) {
                u = narrow<T>(u * mu);
            }
            writer.set(e, 0, static_cast<T>(u));
        }
    }

    void uFromShape(const Span& span, const Piece& p, const Grid& g, double mu) {
        const TrackedVector<double>& table = *in_.shapeColumnUs;
        const auto u = [&](int64_t i, int64_t j) {
            const auto k = static_cast<size_t>(s_.swapRowsColumns ? i : j);
            // A column past the end of the table is the closing one and gets 1; with 4 entries
            // that is column 4.
            double x = k >= table.size() ? 1.0 : narrow<T>(table[k]);
            if (in_.flip) {
                x = narrow<T>(1 - x);
            }
            return narrow<T>(x * mu);
        };
        if (vertexOwner_) {
            writeSpanVertexValues(values_, 0, span, p, g, s_.swapRowsColumns, CapValues{}, u);
        } else {
            writePointValues(values_, 0, g, u);
        }
    }

    template <class Value>
    void writeV(const Span& span, const Piece& p, const Grid& g, const CapValues& caps, Value&& v) {
        if (vertexOwner_) {
            writeSpanVertexValues(values_, 1, span, p, g, s_.swapRowsColumns, caps, v);
        } else {
            writePointValues(values_, 1, g, v);
        }
    }

    void lengthWeightedV(const Piece& p, const Grid& g, double mv, double* table) {
        const int64_t rows = p.rows;
        mv = narrow<T>(mv);
        const double sv = narrow<T>(in_.vScale);
        table[0] = 0;
        const bool proportional = !s_.propScalePerCurve && s_.uMode == 0 && s_.vMode != 0;
        const int64_t capRows = vStepCapRows(s_, p);
        if (capRows != rows_.capRows) {
            // The caps may count differently for the steps than for the multipliers, so the rows
            // are measured again if needed. This overwrites rows_, which is fine only because
            // prepare has already taken its sums.
            measureRows(s_, p, g, capRows, rows_);
        }
        // The steps go in from entry 1 on and are then summed in place. Steps 1, 3 and 4 with mv =
        // 0.125 give 0, 0.125, 0.5 and 1, so the table needs rows + 1 entries.
        rowVSteps(p, rows_, proportional, table + 1);
        double sum = 0;
        for (int64_t r = 1; r <= rows; ++r) {
            sum += table[r];
            table[r] = mv * sum;
        }
        // The summed end can miss its target by rounding, so it is set outright, to a whole number
        // or to sv. If that puts it below the row before, that row is lowered too, so v does not
        // run backwards at the end.
        if (s_.vMode <= 1) {
            double& last = table[rows];
            last = s_.vMode == 1 ? snap(last) : sv;
            if (rows > 0 && table[rows - 1] > last) {
                table[rows - 1] = last;
            }
        }
        for (int64_t r = 0; r <= rows; ++r) {
            table[r] = narrow<T>(table[r]);
        }
    }

    const UvSettings& s_;
    const Scratch& scratch_;
    const UvSource& job_;
    const UvJobInputs& in_;
    PageAttribute<T>& values_;
    TrackedVector<PieceScale>& scales_;
    TrackedVector<double>& tables_;
    // Filled by prepare and reused by lengthWeightedV. Being changed per piece, it is the reason
    // why each parallel range builds its own PieceUvs.
    RowMeasures rows_;
    bool vertexOwner_;
    bool computesU_;
    bool hasUSource_;
};

template <class T>
void writeGridVAs(const Piece& piece, const Grid& grid, PageAttribute<T>& values, bool vertexOwner,
                  bool swapRowsColumns, double v) {
    const T full = static_cast<T>(v);
    const T step = piece.rows == 0 ? T(0) : full / static_cast<T>(piece.rows);
    const auto value = [&](int64_t i, int64_t j) {
        return static_cast<T>(static_cast<T>(swapRowsColumns ? j : i) * step);
    };
    if (vertexOwner) {
        writeVertexValues(values, 1, piece, grid, swapRowsColumns, CapValues{false, 0, full}, value);
    } else {
        writePointValues(values, 1, grid, value);
    }
    values.markModified();
}

template <class T>
void computeAs(const UvSettings& s, const Scratch& scratch, const UvSource& job, const UvJobInputs& in) {
    TrackedVector<PieceScale> scales(scratch.pieces.size());
    int64_t tableSize = 0;
    // Gives each piece its own stretch of one shared array: pieces of 4 and 2 rows start at 0 and
    // 5, for 8 entries in all. The ranges do not overlap, so prepare can fill them in parallel
    // without locks.
    for (size_t k = 0; k < scratch.pieces.size(); ++k) {
        scales[k].table = tableSize;
        tableSize += scratch.pieces[k].rows + 1;
    }
    TrackedVector<double> tables(static_cast<size_t>(tableSize));
    tbb::parallel_for(tbb::blocked_range<size_t>(0, scratch.pieces.size(), 1),
                      [&](const tbb::blocked_range<size_t>& r) {
                          PieceUvs<T> uvs(s, scratch, job, in, scales, tables);
                          for (size_t k = r.begin(); k < r.end(); ++k) {
                              uvs.prepare(k);
                          }
                      });
    // parallel_for returns only when its work is done, so all scales and tables are complete here,
    // including those that several spans of a split piece share.
    tbb::parallel_for(tbb::blocked_range<size_t>(0, scratch.spans.size(), 1),
                      [&](const tbb::blocked_range<size_t>& r) {
                          PieceUvs<T> uvs(s, scratch, job, in, scales, tables);
                          for (size_t k = r.begin(); k < r.end(); ++k) {
                              uvs.write(k);
                          }
                      });
    std::get<PageAttribute<T>>(job.dest->values).markModified();
}

template <class T>
void backboneVAs(const Scratch& scratch, const Detail& backbones, const UvSource& job, int64_t count) {
    PageAttribute<T>& values = std::get<PageAttribute<T>>(job.dest->values);
    const bool vertexOwner = job.destOwner == 1;
    parallelForPages(count, [&](int64_t first, int64_t last) {
        PrivateWriter<T> writer(values);
        for (int64_t e = first; e < last; ++e) {
            double x = 0;
            if (vertexOwner) {
                const int32_t d = scratch.backboneVertices[static_cast<size_t>(e)];
                // An element with no backbone source keeps the v it already has.
                if (d < 0) {
                    continue;
                }
                // A vertex flagged as a seam gets v = 1 instead of the attribute's value.
                if (scratch.backboneSeams[static_cast<size_t>(e)] == 1) {
                    x = 1;
                } else {
                    // The table holds backbone vertices, so a point attribute is read through the
                    // vertex's point. The source's component 0 becomes v.
                    x = job.backbone->getAsDouble(
                        job.backboneOwner == 1 ? d : backbones.vertexPoint.get(d, 0), 0);
                }
            } else {
                const int32_t d = scratch.backbonePoints[static_cast<size_t>(e)];
                if (d < 0) {
                    continue;
                }
                x = job.backbone->getAsDouble(d, 0);
            }
            writer.set(e, 1, static_cast<T>(x));
        }
        values.markModified();
    });
}

}  // namespace

void writeGridV(const Piece& piece, const Grid& grid, Attribute& uv, bool vertexOwner, bool swapRowsColumns,
                double v) {
    if (uv.storage == Storage::Double) {
        writeGridVAs(piece, grid, std::get<PageAttribute<double>>(uv.values), vertexOwner, swapRowsColumns,
                     v);
    } else if (uv.storage == Storage::Float) {
        writeGridVAs(piece, grid, std::get<PageAttribute<float>>(uv.values), vertexOwner, swapRowsColumns, v);
    }
}

void computePieceUVs(const UvSettings& s, const Scratch& scratch, const UvSource& job,
                     const UvJobInputs& in) {
    if (job.dest->storage == Storage::Double) {
        computeAs<double>(s, scratch, job, in);
    } else if (job.dest->storage == Storage::Float) {
        computeAs<float>(s, scratch, job, in);
    }
}

void backboneV(const Scratch& scratch, const Detail& backbones, const UvSource& job, int64_t count) {
    if (job.dest->storage == Storage::Double) {
        backboneVAs<double>(scratch, backbones, job, count);
    } else if (job.dest->storage == Storage::Float) {
        backboneVAs<float>(scratch, backbones, job, count);
    }
}

}  // namespace zv::geo::sweep
