// SPDX-FileCopyrightText: 2026 The TALUMO developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The batch runner's row rules, shared by the one-thread run and the run in parts: the header
// read once, then every row checked, estimated and written.

#include "cli/collection/batch.h"
#include "cli/collection/fields.h"
#include "cli/collection/rows.h"
#include "cli/csv/source.h"
#include "estimation/estimate.h"
#include "estimation/measurement.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace talumo::batch {

class Runner {
public:
    Runner(RowWriter* out, const Options& options, const Diagnostics& diagnostics)
        : out_(out), options_(options), diagnostics_(&diagnostics)
    {
    }
    // A runner of one part of a collection whose header `layout` has read: the same columns and
    // forms, counts of its own, its messages capped on their own.
    Runner(Runner layout, RowWriter* out, const Diagnostics& diagnostics);

    Result result;

    bool header(const csv::Record& record, const InputForm& form);
    // After a header that names none or only some of the measurements: the reason names a
    // line below it that names them all, when one of the next few does.
    void lookBelowHeader(RowSource& in);
    void row(const InputRow& row);
    bool flush();
    bool failed() const { return result.outcome == ExitStatus::Failed; }
    void finish();

    void fatal(std::string reason)
    {
        result.outcome = ExitStatus::Failed;
        result.reason = std::move(reason);
    }
    void failWrite();

    // The output's form, once the header is read.
    const OutputForm& outputForm() const { return outputForm_; }
    // A message of a part's runner, in its turn: said, or only counted past the cap.
    void relay(std::string_view line);
    // A part's counts, once its rows are taken.
    void add(const Runner& part);

private:
    void message(const csv::Record& record, std::size_t field, std::string_view kind,
                 std::string_view text, std::string_view value);
    void addProblem(std::string& column, const csv::Record& record, std::size_t field,
                    std::string_view text, std::string_view value, bool warning);
    void addError(const csv::Record& record, std::size_t field, std::string_view text,
                  std::string_view value = {})
    {
        addProblem(errors_, record, field, text, value, false);
    }
    void addWarning(const csv::Record& record, std::size_t field, std::string_view text,
                    std::string_view value = {})
    {
        addProblem(warnings_, record, field, text, value, true);
    }
    char chooseForms(const InputForm& form);
    bool readColumns(const csv::Record& record, std::vector<std::string_view>& added);
    bool checkAddedColumns(std::vector<std::string_view>& added);
    bool checkHeaderRecord(const csv::Record& record);
    bool writeHeader();
    void appendColumnName(std::string& out, std::size_t field) const;
    bool isMeasurementColumn(std::size_t field) const
    {
        return field < columns_->measurementOf.size() && columns_->measurementOf[field] != 0;
    }
    void checkQuotes(const csv::Record& record);
    void readMeasurement(const InputRow& row, int k);
    void checkTextLimit(const InputRow& row);
    void plausibility(const csv::Record& record, const MeasurementSet& m);
    void writeRow(const InputRow& row, const EstimationResult* r);

    RowWriter* out_;
    const Options& options_;
    const Diagnostics* diagnostics_;
    OutputForm outputForm_;
    char delimiter_ = ',';
    char mark_ = '.';
    bool decimalComma_ = false;
    bool typed_ = false;               // spreadsheet cells: each one says what it held
    bool rewriteMeasurements_ = false; // the copied measurement fields take the output's mark
    // The header's columns, shared by the runners of all parts (a header may hold a megabyte).
    struct Columns {
        std::vector<std::string> names;
        std::vector<bool> dropped;      // input columns of an earlier run's results, not copied
        std::vector<int> measurementOf; // per input column: the measurement it holds, or 0
    };
    std::shared_ptr<const Columns> columns_ = std::make_shared<const Columns>();
    std::array<std::size_t, kMeasurementCount + 1> measurement_{};
    std::array<PlausibleRange, kMeasurementCount + 1> ranges_ = [] {
        std::array<PlausibleRange, kMeasurementCount + 1> r{};
        for (int k = 1; k <= kMeasurementCount; ++k)
            r[static_cast<std::size_t>(k)] = plausibleRange(k);
        return r;
    }();
    std::size_t id_ = csv::kNone, sex_ = csv::kNone;
    std::string errors_, warnings_, field_;
    std::string message_, text_; // the message being said; a problem's text being written
    MeasurementSet m_;           // the row's measurements
    std::array<bool, kMeasurementCount + 1> read_{}; // which of them were read
    std::size_t messages_ = 0, unshown_ = 0;
    bool lacksMeasurements_ = false;
};

// Reads the collection from `in` and, when `out` is given, writes the estimated collection to
// it. With Failed nothing useful was written and the output must be discarded.
Result run(RowSource& in, RowWriter* out, const Options& options, const Diagnostics& diagnostics);

// The same for a CSV collection written as CSV, row by row on the calling thread; runInParts
// (cli/collection/parallel_run.h) is the run of the same on several threads.
Result run(Source& in, Sink* out, const Options& options, const Diagnostics& diagnostics);

} // namespace talumo::batch
