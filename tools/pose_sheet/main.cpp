// Pictures of the characters' clips at their key poses, offscreen: one PNG per clip, its key
// times side by side, for people who make or replace the characters; and the runner in each
// outfit's hat through the clips that move the head most.
//
//   pose_sheet [ASSETS_DIR] [OUTPUT_DIR]      (defaults: assets, docs/characters)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "platform/anim/ClipPlayer.h"
#include "platform/app/WindowApp.h"
#include "platform/assets/Model.h"
#include "platform/render/Camera.h"
#include "platform/render/DirectionalLight.h"
#include "platform/render/GlRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Screenshot.h"
#include "platform/scene/Engine.h"

namespace {

using namespace platform;

// Edge in pixels of one square picture. The window, the render size, the read-back and each cell
// of a sheet share it, so the row copies below rely on a frame being exactly this wide and high.
constexpr int kSize = 360;

// One sheet: each entry in times becomes one cell, from left to right in the order listed, so the
// sheet is times.size() * 360 pixels wide.
struct Pose {
    const char* clip;
    std::vector<float> times;  // seconds into the clip
};

// The camera stands at from and looks towards lookAt, so the two must differ to give a direction.
// Prefix and clip together make the picture's name, so two characters that have a clip of the same
// name, such as "run", need different prefixes.
struct Character {
    const char* file;
    const char* prefix;
    Vector3 lookAt;
    Vector3 from;
    std::vector<Pose> poses;
};

// The runner must stay first: the hat pictures take their model and camera placement from front().
// Clip names have to match those in the model file, or their sheet is skipped.
const std::vector<Character> kCharacters = {
    {"models/characters/Prisoner.glb",
     "runner",
     {0, 6.5f, 0},
     {24, 11, -22},
     {{"run", {0, 0.125f, 0.25f, 0.375f}},
      {"jump", {0.1f, 0.3f, 0.74f}},
      {"slide", {0.06f, 0.5f, 0.95f}},
      {"dive", {0.05f, 0.3f}},
      {"left", {0.15f}},
      {"right", {0.15f}},
      {"glide", {0.3f}},
      {"stumble", {0.1f, 0.25f, 0.5f}},
      {"death", {0.2f, 0.6f, 1.0f}},
      {"deathFall", {0.3f, 0.6f}},
      {"revive", {0.4f}},
      {"idle", {0, 0.75f, 2.25f}}}},
    {"models/characters/BEAR.glb",
     "bear",
     {-6, 5, 0},
     {26, 16, -50},
     {{"run", {0, 0.1f, 0.2f, 0.3f}}, {"4LegsClawsAttackL", {0.3f, 0.45f, 0.6f}}, {"idle4Legs", {0, 0.6f}}}},
};

}  // namespace

// Works in two passes over one engine and one hidden window: first a sheet per character and clip,
// then a sheet per hat. A model that does not load or a picture that cannot be written ends the
// run with exit code 1, and sheets written before that stay on disk.
int main(int argc, char** argv) {
    const std::filesystem::path assets = argc > 1 ? argv[1] : "assets";
    const std::filesystem::path out = argc > 2 ? argv[2] : "docs/characters";
    // The last argument 0 keeps a driver the caller has already set in the environment. Both
    // variables have to be in place before the window is created, because SDL reads them when it
    // starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    Engine engine;
    WindowAppOptions options;
    options.window.width = kSize;
    options.window.height = kSize;
    options.window.hidden = true;
    options.audio = false;
    std::string error;
    auto app = WindowApp::create(engine, options, error);
    if (!app) {
        std::fprintf(stderr, "pose_sheet: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    // Camera, sun and ground are made once and stay for all the pictures; between characters only
    // the camera is moved.
    Node* camNode = engine.createNode(Camera::kMainCameraName);
    auto* camera = camNode->addComponent<Camera>();
    camera->setBackgroundColor({0.35f, 0.55f, 0.85f, 1});
    camera->setFieldOfView(40);
    Node* sun = engine.createNode("Sun");
    sun->setLocalEulerAngles({45, -40, 0});
    sun->addComponent<DirectionalLight>();
    Node* ground = engine.createNode("Ground");
    auto plane = std::make_shared<Mesh>();
    plane->positions = {{-60, -0.2f, -60}, {-60, -0.2f, 60}, {60, -0.2f, 60}, {60, -0.2f, -60}};
    plane->normals.assign(4, Vector3::up());
    // Two triangles share the diagonal from corner 0 to corner 2. Their winding gives a face
    // direction of +y, in line with the normals, so reordering the corners would turn the ground's
    // face downwards.
    plane->indices = {0, 1, 2, 0, 2, 3};
    plane->ensureSubMesh();
    plane->recalculateBounds();
    ground->addComponent<MeshRenderer>(plane, std::vector<std::shared_ptr<Material>>{
                                                  std::make_shared<Material>("Ground", Color{0.55f, 0.55f, 0.5f, 1})});

    int written = 0;
    for (const Character& c : kCharacters) {
        auto model = Model::load(assets / c.file);
        if (!model) return 1;
        Node* root = model->instantiate(engine);
        auto* clips = root->getComponent<ClipPlayer>();
        if (!clips) return 1;
        camNode->setPosition(c.from);
        // The view direction is target minus position; for the runner that is (0, 6.5, 0) - (24,
        // 11, -22) = (-24, -4.5, 22).
        camNode->setRotation(Quaternion::lookRotation(c.lookAt - c.from));
        for (const Pose& p : c.poses) {
            // A clip the model lacks costs just its own sheet: the loop goes on and the exit code
            // is unaffected.
            if (!clips->state(p.clip)) {
                std::fprintf(stderr, "pose_sheet: %s has no clip \"%s\"\n", c.file, p.clip);
                continue;
            }
            Image sheet;
            sheet.width = kSize * static_cast<int>(p.times.size());
            sheet.height = kSize;
            // Four bytes per pixel. The runner's "run" has four times, so its sheet is 1440 x 360
            // and takes 2,073,600 bytes.
            sheet.rgba.resize(static_cast<size_t>(sheet.width) * kSize * 4);
            for (size_t i = 0; i < p.times.size(); ++i) {
                // The order matters: choose the clip, move it to the wanted time, then sample so
                // that the nodes take the pose before rendering. No engine frame runs in between,
                // so the pose stays at exactly the listed time.
                clips->play(p.clip);
                clips->state(p.clip)->setTime(p.times[i]);
                clips->sample();
                app->renderer().render(engine.system<RenderWorld>(), kSize, kSize);
                const Image frame = app->renderer().readPixels(kSize, kSize);
                // Copies the frame row by row, as a sheet row is longer than a frame row. With a
                // 1440-pixel sheet, row 2 of frame 1 starts at pixel 2 * 1440 + 360 = 3240, which
                // is byte 12960.
                for (int y = 0; y < kSize; ++y)
                    std::memcpy(&sheet.rgba[(static_cast<size_t>(y) * sheet.width + i * kSize) * 4], frame.pixel(0, y),
                                static_cast<size_t>(kSize) * 4);
            }
            const auto file = out / (std::string(c.prefix) + "-" + p.clip + ".png");
            if (!Screenshot::writePng(file.string(), sheet)) return 1;
            ++written;
        }
        // The character has to leave the world before the next one is rendered, since they would
        // share the same view. The frame run after this has zero length, so it advances no time.
        Node::destroy(root);
        engine.runFrame(0);
    }
    // The outfits' hats on the runner's head joint, through the clips that move the head most.
    const std::pair<const char*, float> hatPoses[] = {{"idle", 0},         {"run", 0.125f},    {"jump", 0.3f},
                                                      {"slide", 0.5f},     {"stumble", 0.25f}, {"death", 0.6f},
                                                      {"deathFall", 0.6f}, {"revive", 0.4f}};
    const struct {
        const char* file;
        const char* picture;
    } hats[] = {{"models/characters/Cap.glb", "runner-hat-cap.png"},
                {"models/characters/Crown.glb", "runner-hat-crown.png"}};
    for (const auto& h : hats) {
        auto runner = Model::load(assets / kCharacters.front().file);
        auto hat = Model::load(assets / h.file);
        if (!runner || !hat) return 1;
        Node* root = runner->instantiate(engine);
        Node* head = root->findDescendant("Head");
        auto* clips = root->getComponent<ClipPlayer>();
        // The hat is instantiated under the head joint, so it follows the head whenever a clip is
        // sampled.
        if (!head || !clips || !hat->instantiate(engine, head)) return 1;
        camNode->setPosition(kCharacters.front().from);
        camNode->setRotation(Quaternion::lookRotation(kCharacters.front().lookAt - kCharacters.front().from));
        Image sheet;
        // Eight poses give a sheet 2880 pixels wide, with the last cell starting at x = 2520.
        sheet.width = kSize * static_cast<int>(std::size(hatPoses));
        sheet.height = kSize;
        sheet.rgba.resize(static_cast<size_t>(sheet.width) * kSize * 4);
        for (size_t i = 0; i < std::size(hatPoses); ++i) {
            clips->play(hatPoses[i].first);
            clips->state(hatPoses[i].first)->setTime(hatPoses[i].second);
            clips->sample();
            app->renderer().render(engine.system<RenderWorld>(), kSize, kSize);
            const Image frame = app->renderer().readPixels(kSize, kSize);
            for (int y = 0; y < kSize; ++y)
                std::memcpy(&sheet.rgba[(static_cast<size_t>(y) * sheet.width + i * kSize) * 4], frame.pixel(0, y),
                            static_cast<size_t>(kSize) * 4);
        }
        if (!Screenshot::writePng((out / h.picture).string(), sheet)) return 1;
        ++written;
        Node::destroy(root);
        engine.runFrame(0);
    }
    // Counts the pictures written, skipped clips left out: 12 for the runner, 3 for the bear and 2
    // for the hats make 17 when no clip is missing.
    std::printf("pose_sheet: %d pictures under %s\n", written, out.string().c_str());
    return 0;
}
