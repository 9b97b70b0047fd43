/*
 * Builds each frame in painter's order on a Canvas: far arm and leg, near leg, scarf tail, body,
 * head, neck scarf, near arm. Each drawing call hands over a Part tag along with its colours, and
 * draw_head() reads the tags back to find the pixels it has to shade. The trunk and head follow
 * the pose's bob, while hands and feet are absolute targets that middle_joint() bends the limbs
 * towards. player_sheet() runs player_frame() for the poses of each animation and pastes the
 * results into a grid.
 */
#include "art/player_sheet.h"

#include <cmath>
#include <vector>

#include "art/palettes.h"

namespace duskmire::art {

namespace {

struct Ramp3 {
    Rgba shadow;
    Rgba base;
    Rgba light;
};

constexpr Ramp3 skin{rgb(206, 140, 116), rgb(238, 186, 150), rgb(252, 216, 182)};
constexpr Ramp3 hair{rgb(74, 40, 34), rgb(112, 62, 42), rgb(156, 94, 56)};
constexpr Ramp3 tunic{rgb(42, 74, 136), rgb(64, 114, 184), rgb(104, 158, 220)};
constexpr Ramp3 scarf{rgb(146, 38, 46), rgb(212, 62, 52), rgb(242, 112, 78)};
constexpr Ramp3 trousers{rgb(52, 46, 64), rgb(76, 68, 90), rgb(104, 94, 118)};
constexpr Ramp3 boots{rgb(74, 46, 34), rgb(110, 70, 44), rgb(148, 100, 60)};
constexpr Rgba belt = rgb(92, 58, 40);
constexpr Rgba buckle = rgb(240, 200, 96);
constexpr Rgba eye = rgb(34, 24, 46);
constexpr Rgba blush = rgb(240, 138, 128);
constexpr Rgba outline_colour = rgb(36, 24, 40);

enum Part { none, far_arm, far_leg, near_leg, scarf_tail, body, head, neck_scarf, near_arm };

constexpr float hip_y = 45.0F;

Shader flat(Rgba c) {
    return [c](int, int) { return c; };
}

// Two-bone reach: the middle joint of a limb from its root to its end. `forward` bends the
// joint towards +x (knees), otherwise towards -x (elbows).
Vec2 middle_joint(Vec2 root, Vec2 end, float upper, float lower, bool forward) {
    Vec2 d = end - root;
    float length = std::hypot(d.x, d.y);
    // A target out of reach is pulled in along the same line, just short of a straight limb. The
    // falling near hand needs this: it lies 11 across and 5 up from the shoulder, 12.08 away,
    // against two bones of 6. Only the joint is returned, so the caller still draws the lower bone
    // to the original target.
    const float longest = upper + lower - 0.01F;
    if (length > longest) {
        d = d * (longest / length);
        length = longest;
    }
    // Keeps the division below away from zero when root and end coincide.
    length = std::max(length, 0.5F);
    // Law of cosines for the angle at the root between the upper bone and the line to the end. The
    // standing near leg runs from (33, 45) to (34, 59), 14.04 long, so with bones of 7.5 the
    // cosine is 0.94 and the thigh turns about 21 degrees off that line.
    const float cosine = std::clamp((upper * upper + length * length - lower * lower) / (2.0F * upper * length), -1.0F, 1.0F);
    const float bend = std::acos(cosine);
    const float base = std::atan2(d.y, d.x);
    // With y pointing down, turning a downward limb by -bend swings its joint to +x.
    const float angle = base + (forward ? -bend : bend) * (d.y >= 0.0F ? 1.0F : -1.0F);
    return {root.x + upper * std::cos(angle), root.y + upper * std::sin(angle)};
}

void draw_leg(Canvas& canvas, Vec2 hip, Vec2 ankle, const Ramp3& cloth, const Ramp3& boot, Part part) {
    const Vec2 knee = middle_joint(hip, ankle, 7.5F, 7.5F, true);
    canvas.fill_capsule(hip, knee, 2.2F, part, [&](int x, int) {
        return static_cast<float>(x) + 0.5F > knee.x + 0.8F ? cloth.light : cloth.base;
    });
    canvas.fill_capsule(knee, ankle, 1.8F, part, [&](int x, int) {
        return static_cast<float>(x) + 0.5F > ankle.x + 0.9F ? cloth.light : cloth.base;
    });
    // Boot: shaft over the ankle, foot reaching forwards, a dark sole.
    const int ax = static_cast<int>(std::floor(ankle.x));
    // The boot snaps to whole pixels while the leg keeps its fractions. A planted ankle at 59 puts
    // the shaft and foot on rows 58 to 60 and the sole on row 61.
    const int ay = static_cast<int>(std::floor(ankle.y));
    canvas.fill_rect(ax - 2, ay - 1, ax + 2, ay + 1, part, [&](int x, int y) {
        if (y == ay - 1) return x == ax + 1 ? boot.light : boot.base;
        return x <= ax - 1 ? boot.shadow : boot.base;
    });
    canvas.fill_rect(ax + 3, ay, ax + 3, ay + 1, part, flat(boot.base));
    canvas.plot(ax + 2, ay, boot.light, part);
    canvas.fill_rect(ax - 2, ay + 2, ax + 3, ay + 2, part, flat(boot.shadow));
}

void draw_arm(Canvas& canvas, Vec2 shoulder, Vec2 hand, const Ramp3& sleeve, const Rgba& skin_colour, Part part) {
    const Vec2 elbow = middle_joint(shoulder, hand, 6.0F, 6.0F, false);
    canvas.fill_capsule(shoulder, elbow, 1.9F, part, flat(sleeve.light));
    // The sleeve runs to 0.55 of the forearm and the skin starts at 0.5, so the overlap leaves no
    // gap at the cuff.
    canvas.fill_capsule(elbow, lerp(elbow, hand, 0.55F), 1.6F, part, flat(sleeve.light));
    canvas.fill_capsule(lerp(elbow, hand, 0.5F), hand, 1.4F, part, flat(skin_colour));
    canvas.fill_ellipse(hand, 1.9F, 1.9F, part, flat(skin_colour));
}

void draw_body(Canvas& canvas, float bob) {
    // The cast drops fractions, so the blended bobs of a fall start, -0.75, -0.5 and -0.25, all
    // put the top on row 32, and the last frame's 0 puts it on 33.
    const int top = static_cast<int>(33 + bob);
    const int bottom = static_cast<int>(44 + bob);
    canvas.fill_rect(27, top, 37, bottom, body, [&](int x, int y) {
        if (x >= 35) return tunic.light;
        if (x <= 28 || y == bottom) return tunic.shadow;
        return tunic.base;
    });
    // The hem flares a little over the hips.
    canvas.fill_rect(26, bottom - 1, 38, bottom + 1, body, [&](int x, int y) {
        if (y == bottom + 1) return tunic.shadow;
        return x >= 36 ? tunic.light : (x <= 27 ? tunic.shadow : tunic.base);
    });
    const int belt_y = static_cast<int>(41 + bob);
    canvas.fill_rect(27, belt_y, 37, belt_y + 1, body, [&](int x, int y) {
        if (x == 35 || x == 36) return y == belt_y ? buckle : scaled(buckle, 0.75F);
        return y == belt_y ? belt : scaled(belt, 0.8F);
    });
    canvas.plot(36, belt_y, mix(buckle, rgb(255, 255, 255), 0.5F), body);
}

void draw_head(Canvas& canvas, float bob, float hair_lift) {
    const Vec2 c{32.5F, 24.5F + bob};
    // Skull and hair cap give the head's outline; the pass below decides face or hair.
    canvas.fill_ellipse(c, 8.0F, 7.6F, head, flat(skin.base));
    // Hair: a cap over the top and the back, bangs falling over the brow in points.
    static constexpr int bang_length[16] = {0, 0, 1, 2, 1, 0, 1, 2, 2, 1, 0, 1, 2, 1, 0, 0};
    canvas.fill_ellipse(c + Vec2{-0.8F, -1.2F}, 8.8F, 7.6F, head, flat(hair.base));
    // Cut the face back out of the hair cap and shade both.
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            // The ear, eyes, cheeks and tufts share this tag, so they have to be drawn after this
            // loop or it would paint over them.
            if (canvas.part(x, y) != head) continue;
            const float dx = static_cast<float>(x) + 0.5F - c.x;
            const float dy = static_cast<float>(y) + 0.5F - c.y;
            const int column = std::clamp(static_cast<int>(dx + 8.0F), 0, 15);
            const bool in_face_ellipse = (dx * dx) / 64.0F + (dy * dy) / 57.8F <= 1.0F;
            // The face is the front part of the skull ellipse below the bangs. At dx = 0, column 8
            // has a bang of 2, so skin starts below dy = -2.5; at dx = 2, column 10 has none, and
            // skin reaches up to -4.5.
            const bool face = in_face_ellipse && dx > -1.0F && dy > -3.5F + static_cast<float>(bang_length[column]) - 1.0F;
            if (face) {
                Rgba s = dy > 5.0F ? skin.shadow : (dx > 4.5F && dy < 3.0F ? skin.light : skin.base);
                if (dy < -1.5F) s = skin.shadow;  // under the bangs
                canvas.plot(x, y, s, head);
            } else {
                // Hair shading: light along the crown, shadow at the nape.
                Rgba h = hair.base;
                if (dy < -5.0F && dx > -4.0F) h = hair.light;
                if (dy > 2.0F || dx < -7.0F) h = hair.shadow;
                canvas.plot(x, y, h, head);
            }
        }
    }
    // Ear, eyes, cheek.
    const int cx = static_cast<int>(c.x);
    const int cy = static_cast<int>(c.y);
    canvas.fill_rect(cx - 1, cy, cx, cy + 2, head, [&](int x, int y) { return (x == cx - 1 || y == cy + 2) ? skin.shadow : skin.base; });
    canvas.fill_rect(cx + 3, cy, cx + 4, cy + 2, head, flat(eye));
    canvas.plot(cx + 3, cy, rgb(255, 255, 255), head);
    canvas.fill_rect(cx + 7, cy, cx + 7, cy + 2, head, flat(eye));
    canvas.plot(cx + 7, cy, rgb(210, 220, 255), head);
    canvas.fill_rect(cx + 4, cy + 3, cx + 5, cy + 3, head, flat(blush));
    canvas.plot(cx + 7, cy + 4, scaled(blush, 0.8F), head);
    // A tuft of hair standing up from the crown; it streams higher in a fall.
    const int lift = static_cast<int>(std::lround(hair_lift));
    canvas.plot(cx + 1, cy - 9, hair.base, head);
    canvas.plot(cx + 2, cy - 10 - std::max(lift, 0), hair.light, head);
    canvas.plot(cx + 3, cy - 10 - lift, hair.base, head);
    canvas.plot(cx - 7, cy - 6, hair.base, head);  // back tuft
    canvas.plot(cx - 8, cy - 5 - lift, hair.shadow, head);
}

// Called twice a frame: the tail before the body so that it passes behind, the neck band after the
// head so that it lies over the join. y points down, so lift is subtracted: with bob 0 the tail's
// end is at 31 for a lift of 1 and at 40 for -1.
void draw_scarf(Canvas& canvas, float bob, float lift, bool wrap) {
    const float y = 32.0F + bob;
    if (!wrap) {
        // The tail streams back from a knot at the nape.
        const Vec2 knot{27.0F, y + 1.0F};
        const Vec2 middle{22.5F, y + 2.0F - lift * 2.0F};
        const Vec2 end{18.5F, y + 3.5F - lift * 4.5F};
        canvas.fill_capsule(knot, middle, 1.5F, scarf_tail, flat(scarf.base));
        canvas.fill_capsule(middle, end, 1.2F, scarf_tail, flat(scarf.shadow));
        canvas.plot(static_cast<int>(end.x) - 1, static_cast<int>(end.y), scarf.base, scarf_tail);
        return;
    }
    const int top = static_cast<int>(y);
    canvas.fill_rect(27, top, 37, top + 2, neck_scarf, [&](int x, int row) {
        if (row == top) return x >= 33 ? scarf.light : scarf.base;
        if (row == top + 2) return scarf.shadow;
        return x >= 35 ? scarf.light : scarf.base;
    });
    canvas.fill_rect(26, top + 1, 27, top + 3, neck_scarf, flat(scarf.shadow));
}

}  // namespace

Image player_frame(const PlayerPose& pose) {
    Canvas canvas(player_frame_size, player_frame_size);
    const float bob = pose.bob;
    // The shoulder and hips move with the bob but the feet don't, so a sinking body bends the
    // knees instead of pushing the boots into the ground.
    const Vec2 shoulder{32.0F, 36.0F + bob};

    // draw_arm() reads nothing but the light entry of a sleeve ramp, so this one turns the far
    // sleeve tunic.base, a step darker than the near one.
    draw_arm(canvas, shoulder + Vec2{-1.0F, 0.0F}, pose.far_hand, {tunic.shadow, tunic.shadow, tunic.base}, skin.shadow, far_arm);
    draw_leg(canvas, {30.5F, hip_y + bob}, pose.far_foot, {trousers.shadow, trousers.shadow, trousers.base}, {boots.shadow, boots.shadow, boots.base}, far_leg);
    draw_leg(canvas, {33.0F, hip_y + bob}, pose.near_foot, trousers, boots, near_leg);
    canvas.edge_part_against_others(near_leg, trousers.shadow, true, false, false, false);
    draw_scarf(canvas, bob, pose.scarf_lift, false);
    draw_body(canvas, bob);
    draw_head(canvas, bob, pose.hair_lift);
    draw_scarf(canvas, bob, pose.scarf_lift, true);
    draw_arm(canvas, shoulder, pose.near_hand, tunic, skin.base, near_arm);
    canvas.edge_part_against_others(near_arm, mix(outline_colour, tunic.shadow, 0.5F), true, true, false, true);
    canvas.outline(outline_colour);
    return canvas.image();
}

Image player_sheet() {
    Image sheet(player_columns * player_frame_size, player_rows * player_frame_size);
    auto place = [&sheet](int column, int row, const PlayerPose& pose) {
        sheet.paste(player_frame(pose), column * player_frame_size, row * player_frame_size);
    };
    place(0, 0, idle_pose());
    // walk_pose() looks the frame up in a ten-entry table, so i must stay below 10.
    for (int i = 0; i < 10; ++i) place(i, 1, walk_pose(i));
    for (int i = 0; i < 2; ++i) place(i, 2, jump_pose(i));
    // The last frame, i = 3, blends by 4 / 4 and so equals fall_pose(0), the frame that opens the
    // next row.
    for (int i = 0; i < 4; ++i) place(i, 3, fall_start_pose(i));
    for (int i = 0; i < 2; ++i) place(i, 4, fall_pose(i));
    return sheet;
}

}  // namespace duskmire::art
