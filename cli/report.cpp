#include "report.h"

#include "name_field.h"
#include "numbers.h"
#include "text.h"

#include <algorithm>
#include <string_view>

namespace cli {
namespace {

using aircraft::Landmark;

std::string landmarkText(const Report& r, Landmark l)
{
    return aircraft::ValueText(r.landmarks[l]) + (r.landmarks.wasFound(l) ? "" : " (default)");
}

std::string jsonFile(const Report& r)
{
    std::string out = "  {\n    \"file\": " + jsonString(r.file) + ",\n    \"capacity\": " + std::to_string(r.capacity)
                      + ",\n    \"landmarks\": {\n";
    for (std::size_t i = 0; i < allLandmarks.size(); ++i) {
        const Landmark l = allLandmarks[i];
        out += "      " + jsonString(aircraft::landmarkName(l)) + ": {\"value\": " + std::to_string(r.landmarks[l])
               + ", \"found\": " + (r.landmarks.wasFound(l) ? "true" : "false") + "}"
               + (i + 1 < allLandmarks.size() ? ",\n" : "\n");
    }
    out += "    },\n    \"fields\": {\n";
    for (std::size_t i = 0; i < r.rows.size(); ++i) {
        const FieldRow& row = r.rows[i];
        out += "      " + jsonString(row.name) + ": {\"shown\": " + jsonString(row.shown) + ", \"stored\": ["
               + integers(row.stored, ", ") + "]}" + (i + 1 < r.rows.size() ? ",\n" : "\n");
    }
    return out + "    }\n  }";
}

} // namespace

Report readReport(const std::string& file)
{
    using enum Landmark;
    aircraft::AircraftFile opened;
    opened.open(file);
    Report r;
    r.file = file;
    r.landmarks = aircraft::locate(opened, {nameEnd, flightBase, horsepowerOffset, colourBase});
    const aircraft::NameField name{r.landmarks[nameEnd]};
    r.capacity = name.capacity();
    for (const aircraft::FieldLayout& f : aircraft::fieldTable) {
        auto stored = aircraft::storedValues(opened, r.landmarks, f);
        r.rows.push_back({f.name, aircraft::shownText(f, stored), stored, f.shown == aircraft::Shown::notShown});
    }
    const auto bytes
        = opened.readBytes(aircraft::NameField::start, static_cast<std::size_t>(std::max<std::int64_t>(r.capacity, 0)));
    r.rows.push_back({nameRow, aircraft::readName(opened, name), {bytes.begin(), bytes.end()}, false});
    opened.closeAll();
    return r;
}

std::string integers(const std::vector<std::int64_t>& values, std::string_view between)
{
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i)
        out += (i == 0 ? "" : std::string(between)) + std::to_string(values[i]);
    return out;
}

std::string cellText(const FieldRow& row)
{
    if (!row.notShown)
        return row.shown;
    std::string out;
    for (std::int64_t v : row.stored)
        out += aircraft::ValueText(v);
    return out + " (stored)";
}

std::string alignedTable(const std::vector<std::vector<std::string>>& rows)
{
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()));
        for (std::size_t c = 0; c < row.size(); ++c)
            widths[c] = std::max(widths[c], characters(row[c]));
    }
    std::string out;
    for (const auto& row : rows) {
        std::string line;
        for (std::size_t c = 0; c < row.size(); ++c)
            line += row[c] + (c + 1 < row.size() ? std::string(widths[c] - characters(row[c]) + 2, ' ') : "");
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + "\n";
    }
    return out;
}

std::string peopleTable(const std::vector<Report>& reports)
{
    std::vector<std::vector<std::string>> rows(1, {""});
    auto addRow = [&](std::string_view name, auto text) {
        rows.push_back({std::string(name)});
        for (const Report& r : reports)
            rows.back().push_back(plainText(text(r)));
    };
    for (const Report& r : reports)
        rows[0].push_back(plainText(r.file));
    addRow("capacity", [](const Report& r) { return aircraft::ValueText(r.capacity); });
    for (Landmark l : allLandmarks)
        addRow(aircraft::landmarkName(l), [l](const Report& r) { return landmarkText(r, l); });
    for (std::size_t i = 0; i < reports.front().rows.size(); ++i)
        addRow(reports.front().rows[i].name, [i](const Report& r) { return cellText(r.rows[i]); });
    return alignedTable(rows);
}

std::string differences(const Report& a, const Report& b)
{
    std::vector<std::vector<std::string>> rows = {{"", plainText(a.file), plainText(b.file)}};
    for (std::size_t i = 0; i < a.rows.size(); ++i)
        if (cellText(a.rows[i]) != cellText(b.rows[i]))
            rows.push_back(
                {std::string(a.rows[i].name), plainText(cellText(a.rows[i])), plainText(cellText(b.rows[i]))});
    return rows.size() == 1 ? "" : alignedTable(rows);
}

std::string json(const std::vector<Report>& reports)
{
    if (reports.empty())
        return "[]\n";
    std::string out = "[\n";
    for (std::size_t i = 0; i < reports.size(); ++i)
        out += jsonFile(reports[i]) + (i + 1 < reports.size() ? ",\n" : "\n");
    return out + "]\n";
}

std::string csv(const std::vector<Report>& reports)
{
    std::vector<std::string> header = {"file", "capacity"};
    for (Landmark l : allLandmarks) {
        header.emplace_back(aircraft::landmarkName(l));
        header.push_back(std::string(aircraft::landmarkName(l)) + "Found");
    }
    for (const aircraft::FieldLayout& f : aircraft::fieldTable)
        header.emplace_back(f.name);
    header.emplace_back(nameRow);
    std::string out;
    auto addLine = [&](const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            out += (c == 0 ? "" : ",") + csvField(cells[c]);
        out += "\n";
    };
    addLine(header);
    for (const Report& r : reports) {
        std::vector<std::string> cells = {r.file, std::to_string(r.capacity)};
        for (Landmark l : allLandmarks) {
            cells.push_back(std::to_string(r.landmarks[l]));
            cells.push_back(r.landmarks.wasFound(l) ? "true" : "false");
        }
        for (const FieldRow& row : r.rows)
            cells.push_back(row.notShown ? integers(row.stored, " ") : row.shown);
        addLine(cells);
    }
    return out;
}

} // namespace cli
