/*
 * Parses the wexfield command line with CLI11 into option structs and one job for the chosen
 * subcommand, then runs that job and reports on it. While the command line is parsed, each
 * subcommand's callback checks its own options and stores a closure in `job`. The closure reads
 * the option objects on runCommandLine's stack by reference and runs before the function returns.
 * runCommandLine then requires an output where one is written, times the job, and prints a summary
 * as text or JSON. Every error ends in fail, which prints the message, adds the usage line on bad
 * usage and returns the exit code.
 */
#include "cli/cli_app.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "cli/cli_error.h"
#include "cli/commands.h"

namespace wex::cli {

namespace {

// One usage line per subcommand, keyed by its name; the effect entry holds two lines, the second
// for --list.
const std::map<std::string, std::string>& usageLines() {
    static const std::map<std::string, std::string> lines = {
        {"effect",
         "wexfield effect NAME [--set SLOT=VALUE]... [--key FRAME:SLOT=VALUE,...]... "
         "[--keys FILE.json] [--spline|--linear] INPUT... -o OUTPUT\n"
         "       wexfield effect --list"},
        {"field",
         "wexfield field contour|slope|hue|value PICTURE [--power P] [--drag D] -o OUT.raw"},
        {"feather",
         "wexfield feather BRUSH [--centre X,Y] [--centre-level N] [--edge-level N] "
         "[--softness S] -o OUT"},
        {"fx",
         "wexfield fx FILE.lfs [--size N] [--frames N] [--colour R,G,B] [--noise AMOUNT[,TYPE]] "
         "-o OUT"},
        {"sheet", "wexfield sheet PICTURE --grid NXxNY [--count N] -o OUT"},
        {"raw", "wexfield raw PICTURE --layout rgb|rgba|argb [--big-endian] -o OUT"},
        {"help", "wexfield help [SUBCOMMAND]"},
    };
    return lines;
}

// A name with no entry, including the empty name used when parsing failed before a subcommand was
// known, gets the generic line.
std::string usageFor(const std::string& subcommand) {
    const auto it = usageLines().find(subcommand);
    if (it != usageLines().end()) return "usage: " + it->second;
    return "usage: wexfield SUBCOMMAND ... (wexfield --help lists them)";
}

// "3,4", "3x4" or "200,180,255": exactly `count` numbers between separators.
template <typename T>
std::vector<T> numbers(const std::string& text, const std::string& what, size_t count,
                       char separator = ',') {
    // A trailing separator adds no item, because getline yields no empty last piece: "3,4," reads
    // as two numbers.
    std::vector<T> values;
    std::stringstream in(text);
    try {
        for (std::string item; std::getline(in, item, separator);) {
            size_t used = 0;
            if constexpr (std::is_same_v<T, float>)
                values.push_back(std::stof(item, &used));
            else
                values.push_back(std::stoi(item, &used));
            // used counts the characters the conversion consumed, so "4x" (1 of 2) is refused
            // here; an empty item or an out-of-range value throws from stoi or stof instead.
            if (used != item.size()) throw std::invalid_argument(item);
        }
    } catch (const std::logic_error&) {
        // Every malformed item clears the list, so any bad text ends in the same count error,
        // which quotes the whole text.
        values.clear();
    }
    if (values.size() != count)
        throw usageError(what + " takes " + std::to_string(count) + " numbers separated by \"" +
                         std::string(1, separator) + "\", not \"" + text + "\"");
    return values;
}

void printSummary(const Report& report, bool json, bool quiet) {
    // JSON goes to standard output even under --quiet or with no outputs; the text line goes to
    // standard error and is skipped in either case.
    if (json) {
        nlohmann::json j = {{"status", "done"},
                            {"command", report.command},
                            {"frames", report.frames},
                            {"width", report.width},
                            {"height", report.height},
                            {"outputs", report.outputs},
                            {"warnings", report.warnings},
                            {"seconds", report.seconds}};
        std::cout << j.dump(2) << std::endl;
        return;
    }
    if (quiet || report.outputs.empty()) return;
    // Several outputs are shown as first … last, e.g. "out_0001.png … out_0024.png".
    const std::string where = report.outputs.size() == 1
                                  ? report.outputs.front()
                                  : report.outputs.front() + " … " + report.outputs.back();
    // The plural "s" is dropped only for exactly one frame, e.g. "1 frame of 120 x 120" against "3
    // frames of 120 x 120".
    std::fprintf(stderr, "wexfield %s: %d frame%s of %d x %d to %s (%.2f s)\n",
                 report.command.c_str(), report.frames, report.frames == 1 ? "" : "s", report.width,
                 report.height, where.c_str(), report.seconds);
}

// The message always goes to standard error; under --json a failed status with the exit code is
// also printed to standard output, and that code becomes the process's exit status.
int fail(const CliError& e, const std::string& subcommand, bool json) {
    std::fprintf(stderr, "wexfield: error: %s\n", e.what());
    if (e.code() == ExitCode::BadUsage) std::fprintf(stderr, "%s\n", usageFor(subcommand).c_str());
    if (json)
        std::cout << nlohmann::json{{"status", "failed"},
                                    {"exit", static_cast<int>(e.code())},
                                    {"error", e.what()}}
                         .dump(2)
                  << std::endl;
    return static_cast<int>(e.code());
}

}  // namespace

int runCommandLine(int argc, char** argv) {
    CLI::App app{
        "The Wexfield suite's computations on picture files: the timeline editor's "
        "effects with keyed values, force fields, feathered brushes, light-effect "
        "brushes, sprite-sheet cuts and raw pictures.",
        "wexfield"};
    // Exactly one subcommand must be given; fallthrough lets the main options such as -o or --json
    // appear after the subcommand's name.
    app.require_subcommand(1);
    app.fallthrough();

    CommonOptions common;
    // hardware_concurrency can return 0 when it is unknown; max keeps the default at 1 or more.
    common.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    bool quiet = false, json = false;
    app.add_flag("--force", common.output.force, "Replace output files that exist");
    app.add_flag("-q,--quiet", quiet, "No progress bar and no closing line");
    app.add_flag("--json", json, "Print a summary as JSON on standard output");
    app.add_option("-j,--jobs", common.jobs, "Frames processed at once (default: every core)")
        ->check(CLI::Range(1, 1024));
    app.add_option("--start", common.output.firstNumber,
                   "The number a pattern gives the first output frame (default 1)");
    app.add_option("-o,--output", common.outputPath,
                   "The output: a picture, a pattern such as out_%04d.png, or a raw file");

    // Set by the chosen subcommand's callback during parse and called once afterwards.
    std::function<void(Report&)> job;

    // effect
    EffectRequest effect;
    // NAME and the inputs arrive as one list: the first word is the name and the rest are inputs.
    std::vector<std::string> effectWords;
    bool list = false, spline = false, linear = false;
    CLI::App* effectCmd = app.add_subcommand(
        "effect", "Apply an effect of the editor to every frame, with keyed slot values");
    effectCmd->add_option("NAME INPUT", effectWords,
                          "The effect's name (any case), then the input pictures, folders or "
                          "patterns");
    effectCmd->add_flag("--list", list, "List the effects with their slots, ranges and defaults");
    // One value to each occurrence, so that the inputs after it stay inputs.
    effectCmd->add_option("--set", effect.sets, "SLOT=VALUE: a slot's value on every frame")
        ->allow_extra_args(false);
    effectCmd
        ->add_option("--key", effect.keys,
                     "FRAME:SLOT=VALUE,...: a key on that frame (frames count from 1)")
        ->allow_extra_args(false);
    effectCmd->add_option("--keys", effect.keysFile, "A JSON file of settings and keys");
    effectCmd->add_flag("--spline", spline, "Interpolate keys by spline (the default)");
    effectCmd->add_flag("--linear", linear, "Interpolate keys by straight lines");
    // Runs during parse; giving both interpolation flags is refused, and giving neither leaves
    // effect.spline at its default.
    effectCmd->callback([&] {
        if (spline && linear) throw usageError("--spline and --linear exclude each other");
        if (spline) effect.spline = true;
        if (linear) effect.spline = false;
        // --list needs no name or inputs, and the output check after parsing exempts it as well.
        if (list) {
            job = [](Report&) { std::cout << catalogueListing(); };
            return;
        }
        // E.g. "effect blur" with no input fails here as bad usage.
        if (effectWords.size() < 2)
            throw usageError("an effect needs a NAME and at least one INPUT");
        effect.name = effectWords.front();
        // The inputs are copied into the closure, while effect and common are captured by
        // reference and read only when the job runs.
        job = [&, inputs = std::vector<std::string>(effectWords.begin() + 1, effectWords.end())](
                  Report& r) { runEffect(effect, inputs, common, r); };
    });

    // field
    FieldOptions field;
    CLI::App* fieldCmd =
        app.add_subcommand("field", "Make a force field of a picture, as ForceField does");
    fieldCmd->add_option("MODE", field.mode, "contour, slope, hue or value")->required();
    fieldCmd->add_option("PICTURE", field.picture, "The picture")->required();
    fieldCmd->add_option("--power", field.power, "The field's strength (default 1)");
    fieldCmd->add_option("--drag", field.drag, "How closely particles follow it (default 0.05)");
    std::string bounds;
    fieldCmd->add_option("--bounds", bounds,
                         "X0,Y0,Z0,X1,Y1,Z1: the box a .fga fills (the picture's size, centred)");
    fieldCmd->callback([&] {
        // Without --bounds, field.bounds stays empty; with it, exactly six numbers are required.
        if (!bounds.empty()) {
            const std::vector<float> b = numbers<float>(bounds, "--bounds", 6);
            // emplace creates the optional's array before the six values are copied into it.
            field.bounds.emplace();
            std::copy(b.begin(), b.end(), field.bounds->begin());
        }
        job = [&](Report& r) { runField(field, common, r); };
    });

    // feather
    FeatherOptions feather;
    std::string centre;
    CLI::App* featherCmd =
        app.add_subcommand("feather", "Feather a brush's transparency, as Brush transparency does");
    featherCmd->add_option("BRUSH", feather.brush, "The brush picture")->required();
    featherCmd->add_option("--centre", centre,
                           "X,Y: the centre as fractions of the width and height (0.5,0.5)");
    featherCmd->add_option("--centre-level", feather.centreLevel, "Opacity at the centre, 0-255");
    featherCmd->add_option("--edge-level", feather.edgeLevel, "Opacity at the edges, 0-255");
    featherCmd->add_option("--softness", feather.softness, "Softening radius, 0-8");
    featherCmd->callback([&] {
        // The centre is overridden only when --centre is given, e.g. "0.3,0.6" sets centreX 0.3
        // and centreY 0.6.
        if (!centre.empty()) {
            const std::vector<float> c = numbers<float>(centre, "--centre", 2);
            feather.centreX = c[0];
            feather.centreY = c[1];
        }
        job = [&](Report& r) { runFeather(feather, common, r); };
    });

    // fx
    FxOptions fx;
    std::string colour, noise;
    CLI::App* fxCmd = app.add_subcommand(
        "fx", "Render a still or animated light-effect brush, as Create fx brush does");
    fxCmd->add_option("FILE", fx.settingsFile, "A light-effect settings file (.lfs)")->required();
    fxCmd->add_option("--size", fx.size, "The brush's side in pixels (default 120)");
    fxCmd->add_option("--frames", fx.frames, "1 for a still brush (default), 3 or more to animate");
    fxCmd->add_option("--colour,--color", colour, "R,G,B: 0-400 each, 200 as designed");
    fxCmd->add_option("--noise", noise, "AMOUNT[,TYPE]: texture 0-200 and its type 0-4");
    fxCmd->add_option("--noise-speed", fx.noiseSpeed, "Noise drift per frame, 0-100 (10)");
    fxCmd->add_option("--streak-speed", fx.streakSpeed, "Turning per frame, 0-100 (10)");
    fxCmd->callback([&] {
        if (!colour.empty()) {
            // Exactly three integers, e.g. "200,180,255" sets red 200, green 180, blue 255.
            const std::vector<int> c = numbers<int>(colour, "--colour", 3);
            fx.red = c[0], fx.green = c[1], fx.blue = c[2];
        }
        if (!noise.empty()) {
            // AMOUNT, or AMOUNT,TYPE.
            const std::vector<int> n =
                numbers<int>(noise, "--noise", noise.find(',') == std::string::npos ? 1 : 2);
            fx.noiseAmount = n[0];
            // noiseType keeps its default when only AMOUNT is given.
            if (n.size() == 2) fx.noiseType = n[1];
        }
        job = [&](Report& r) { runFx(fx, common, r); };
    });

    // sheet
    SheetOptions sheet;
    std::string grid;
    int count = 0;
    CLI::App* sheetCmd = app.add_subcommand(
        "sheet", "Cut a sprite sheet into frames, as Image array to animated brush does");
    sheetCmd->add_option("PICTURE", sheet.picture, "The sprite sheet")->required();
    sheetCmd->add_option("--grid", grid, "NXxNY: cells across and down")->required();
    CLI::Option* countOption =
        sheetCmd->add_option("--count", count, "How many cells to take, row by row (all)");
    sheetCmd->callback([&] {
        // The separator here is 'x': "8x4" gives 8 across and 4 down, while "8,4" is one item that
        // stoi stops reading at the comma, so it is refused.
        const std::vector<int> cells = numbers<int>(grid, "--grid", 2, 'x');
        sheet.across = cells[0];
        sheet.down = cells[1];
        // count() tells whether --count appeared at all, so an explicit "--count 0" still reaches
        // sheet.count; otherwise sheet.count keeps its default.
        if (countOption->count()) sheet.count = count;
        job = [&](Report& r) { runSheet(sheet, common, r); };
    });

    // raw
    RawOptions raw;
    CLI::App* rawCmd =
        app.add_subcommand("raw", "Write a picture as a headerless raw file, as Raw Saver does");
    rawCmd->add_option("PICTURE", raw.picture, "The picture")->required();
    rawCmd->add_option("--layout", raw.layout, "rgb, rgba or argb")->required();
    rawCmd->add_flag("--big-endian", raw.bigEndian, "Colour bytes in reverse order");
    // raw has nothing to check beyond what CLI11 enforces, so its callback only sets the job.
    rawCmd->callback([&] { job = [&](Report& r) { runRaw(raw, common, r); }; });

    // help
    std::string topic;
    CLI::App* helpCmd = app.add_subcommand("help", "Show the help of a subcommand");
    helpCmd->add_option("SUBCOMMAND", topic, "The subcommand");
    helpCmd->callback([&] {
        job = [&](Report&) {
            // With no topic, help prints the whole application's help, listing every subcommand.
            if (topic.empty()) {
                std::cout << app.help();
                return;
            }
            CLI::App* sub = nullptr;
            try {
                // An unknown name throws OptionNotFound, which is caught and reported as a usage
                // error naming the topic.
                sub = app.get_subcommand(topic);
            } catch (const CLI::OptionNotFound&) {
                throw usageError("no subcommand \"" + topic + "\"");
            }
            // The subcommand's own help is followed by its usage line from usageLines.
            std::cout << sub->help() << usageFor(topic) << "\n";
        };
    });

    std::string subcommand;
    try {
        // Callbacks run inside parse, so their option errors are thrown before the job runs.
        app.parse(argc, argv);
        // require_subcommand(1) makes parse fail without a subcommand, so front() exists once
        // parse returns.
        subcommand = app.get_subcommands().front()->get_name();
        // help and effect --list write no files, so they need no -o and print no summary.
        const bool writes = subcommand != "help" && !list;
        if (writes && common.outputPath.empty()) throw usageError("no output given (-o OUTPUT)");
        Report report;
        const auto start = std::chrono::steady_clock::now();
        // Progress is off under --quiet and under --json.
        common.progress = !quiet && !json;
        job(report);
        // Only the job is timed; parsing and checking the options are not counted.
        report.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (writes) printSummary(report, json, quiet);
        return 0;
    } catch (const CLI::CallForHelp& e) {
        // --help and --help-all end here; app.exit prints the help and returns CLI11's exit code
        // for it.
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // A parse error can come after the subcommand was recognized; naming it lets fail add that
        // subcommand's usage line.
        if (!app.get_subcommands().empty()) subcommand = app.get_subcommands().front()->get_name();
        return fail(usageError(e.what()), subcommand, json);
    } catch (const CliError& e) {
        // The subcommand is taken again because a CliError thrown from a callback during parse
        // skips the assignment after it.
        if (!app.get_subcommands().empty()) subcommand = app.get_subcommands().front()->get_name();
        return fail(e, subcommand, json);
    } catch (const std::exception& e) {
        // Any other exception is reported through fileError with its message; subcommand is empty
        // here if parse did not return.
        return fail(fileError(e.what()), subcommand, json);
    }
}

}  // namespace wex::cli
