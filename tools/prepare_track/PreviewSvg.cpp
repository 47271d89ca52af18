/*
 * Draws each group as a panel, stacked down one SVG page in the order given. For a group it
 * samples the curve, measures the bounds, and fixes a Frame through which the lanes, curve, dots
 * and labels are then placed. The running height y links the panels: each starts where the
 * previous one ended, and the final value is the page height. That is why the markup gathers in
 * memory first and the file is opened only after the last group.
 */
#include "PreviewSvg.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "run/PatchCheckpoints.h"

namespace prepare_track {

using platform::Vector3;

namespace {

constexpr float kWidth = 1400.0f;  // drawing width in pixels
constexpr float kMargin = 40.0f;
constexpr float kLane = 15.0f;  // lanes lie 15 units either side of the centre line (world z)
constexpr int kCurveSamples = 600;

// Works in a single pass over the input, so the ampersands of inserted entities are not escaped
// again.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Maps world x and z to page pixels with one scale for both axes, so shapes keep their
// proportions. With minX 0 and a span of 3000 the scale is 1320 / 3000 = 0.44, and x = 3000 lands
// at 40 + 1320 = 1360.
struct Frame {
    float minX, maxZ, scale, top;
    float px(const Vector3& p) const { return kMargin + (p.x - minX) * scale; }
    float py(const Vector3& p) const { return top + (maxZ - p.z) * scale; }  // z up the page
};

void polyline(std::ostream& o, const Frame& f, const std::vector<Vector3>& pts, const char* style) {
    o << "<polyline fill=\"none\" " << style << " points=\"";
    for (const Vector3& p : pts) o << f.px(p) << ',' << f.py(p) << ' ';
    o << "\"/>\n";
}

}  // namespace

bool writePreviewSvg(const std::filesystem::path& file, const std::vector<PreviewGroup>& groups) {
    std::ostringstream body;
    float y = kMargin;
    for (const PreviewGroup& g : groups) {
        std::vector<Vector3> curve, left, right;
        // The inclusive bound gives 601 points, so the parameter reaches both 0 and 1.
        for (int i = 0; i <= kCurveSamples; ++i) {
            const Vector3 p = run::catmullRomPoint(g.prepared, static_cast<float>(i) / kCurveSamples);
            curve.push_back(p);
            left.push_back(p + Vector3(0, 0, kLane));
            right.push_back(p - Vector3(0, 0, kLane));
        }
        float minX = 1e30f, maxX = -1e30f, minZ = 1e30f, maxZ = -1e30f;
        // Widening z by kLane on both sides keeps the lane lines inside the panel.
        auto grow = [&](const Vector3& p) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minZ = std::min(minZ, p.z - kLane), maxZ = std::max(maxZ, p.z + kLane);
        };
        for (const Vector3& p : curve) grow(p);
        for (const Labelled& c : g.checkpoints) grow(c.position);
        // The floor of 1 avoids dividing by zero when all points share one x.
        const float spanX = std::max(maxX - minX, 1.0f);
        // The 24 pixels leave room for the title, whose baseline is at y + 14.
        Frame f{minX, maxZ, (kWidth - 2 * kMargin) / spanX, y + 24.0f};
        const float height = (maxZ - minZ) * f.scale;

        body << "<text x=\"" << kMargin << "\" y=\"" << y + 14 << "\" font-size=\"14\">" << escape(g.title) << " — "
             << g.checkpoints.size() << " checkpoints, curve length " << g.length << "</text>\n";
        polyline(body, f, left, "stroke=\"#bbb\" stroke-dasharray=\"4 3\"");
        polyline(body, f, right, "stroke=\"#bbb\" stroke-dasharray=\"4 3\"");
        polyline(body, f, curve, "stroke=\"#1f5fbf\" stroke-width=\"2\"");
        for (size_t i = 0; i < g.prepared.size(); ++i) {
            const bool end = i == 0 || i + 1 == g.prepared.size();  // lead-in and lead-out
            body << "<circle cx=\"" << f.px(g.prepared[i]) << "\" cy=\"" << f.py(g.prepared[i])
                 << "\" r=\"2.5\" fill=\"" << (end ? "#999" : "#e08a00") << "\"/>\n";
        }
        for (const Labelled& c : g.checkpoints) {
            body << "<circle cx=\"" << f.px(c.position) << "\" cy=\"" << f.py(c.position)
                 << "\" r=\"5\" fill=\"none\" stroke=\"#c0182a\" stroke-width=\"1.5\"/>\n";
            body << "<text x=\"" << f.px(c.position) + 6 << "\" y=\"" << f.py(c.position) - 6
                 << "\" font-size=\"10\" fill=\"#c0182a\">" << escape(c.name) << "</text>\n";
        }
        y = f.top + height + kMargin;
    }

    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "prepare_track: cannot write %s\n", file.string().c_str());
        return false;
    }
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << kWidth << "\" height=\"" << y
        << "\" font-family=\"sans-serif\">\n<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n"
        << body.str() << "</svg>\n";
    // Closing flushes buffered data, so a late write error shows in the check below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "prepare_track: writing %s failed\n", file.string().c_str());
        return false;
    }
    return true;
}

}  // namespace prepare_track
