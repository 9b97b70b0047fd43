#version 450

// Where the light is black over every pixel: opaque black, written without blending. It is what
// the light's multiplication gives there (the target's alpha is 1 under the light).

layout(location = 0) out vec4 f_color;

void main() {
    f_color = vec4(0.0, 0.0, 0.0, 1.0);
}
