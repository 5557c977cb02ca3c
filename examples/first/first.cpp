#include <platform/math/Vector3D.h>

#include <cstdio>

int main() {
    Velk::Vector3D const a{1, 0, 0};
    Velk::Vector3D const b{0, 1, 0};
    Velk::Vector3D const c = Velk::Vector3D::cross(a, b);
    std::printf("cross product: (%g, %g, %g)\n", c.getX(), c.getY(), c.getZ());
    return c == Velk::Vector3D::getForward() ? 0 : 1;
}
