#version 450

// The player's one point carries the frame to draw; the geometry stage places the quad.

layout(location = 0) in uint x_frame;
layout(location = 1) in uint y_frame;

layout(location = 0) flat out uint out_x_frame;
layout(location = 1) flat out uint out_y_frame;

void main() {
    gl_Position = vec4(0.0, 0.0, 0.0, 1.0);
    out_x_frame = x_frame;
    out_y_frame = y_frame;
}
