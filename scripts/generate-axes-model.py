#!/usr/bin/env python3
"""Writes the viewport's axes gizmo model: app/resources/ThreeAxes.obj and ThreeAxes.mtl.

Three arrows along +X (red), +Y (green) and +Z (blue), each a shaft from 0.17 to 0.75 and a
cone head to 1.0 of radius 0.12, and a white sphere of radius 0.15 at the origin: 954
triangles, every corner written v//n, triangles counter-clockwise seen from outside.
Run: scripts/generate-axes-model.py [output folder]
"""
import math
import os
import sys

SEGMENTS = 24  # around each arrow: 6 * SEGMENTS triangles per arrow
SPHERE_SLICES = 29
SPHERE_STACKS = 10  # 2 * slices * (stacks - 1) triangles
SHAFT_START, SHAFT_END, SHAFT_RADIUS = 0.17, 0.75, 0.04
HEAD_END, HEAD_RADIUS = 1.0, 0.12
CENTRE_RADIUS = 0.15


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def unit(a):
    length = math.sqrt(dot(a, a))
    return (a[0] / length, a[1] / length, a[2] / length)


class Mesh:
    def __init__(self):
        self.corners = []  # (position, normal) per corner, three per triangle

    def triangle(self, a, b, c):
        """Adds a triangle of (position, normal) corners, turned to face its normals."""
        face = cross(sub(b[0], a[0]), sub(c[0], a[0]))
        if dot(face, a[1]) + dot(face, b[1]) + dot(face, c[1]) < 0:
            b, c = c, b
        self.corners += [a, b, c]

    def triangle_count(self):
        return len(self.corners) // 3


def ring(x, radius, angle):
    """A point at distance x along the axis (first coordinate) and the given radius."""
    return (x, radius * math.cos(angle), radius * math.sin(angle))


def arrow():
    """The +X arrow: shaft side, shaft back cap, head base ring and cone side."""
    mesh = Mesh()
    back = (-1.0, 0.0, 0.0)
    for i in range(SEGMENTS):
        a0 = 2 * math.pi * i / SEGMENTS
        a1 = 2 * math.pi * (i + 1) / SEGMENTS
        n0 = (0.0, math.cos(a0), math.sin(a0))
        n1 = (0.0, math.cos(a1), math.sin(a1))
        s00, s01 = ring(SHAFT_START, SHAFT_RADIUS, a0), ring(SHAFT_START, SHAFT_RADIUS, a1)
        s10, s11 = ring(SHAFT_END, SHAFT_RADIUS, a0), ring(SHAFT_END, SHAFT_RADIUS, a1)
        mesh.triangle((s00, n0), (s10, n0), (s11, n1))
        mesh.triangle((s00, n0), (s11, n1), (s01, n1))
        mesh.triangle(((SHAFT_START, 0.0, 0.0), back), (s00, back), (s01, back))
        h0, h1 = ring(SHAFT_END, HEAD_RADIUS, a0), ring(SHAFT_END, HEAD_RADIUS, a1)
        mesh.triangle((s10, back), (h0, back), (h1, back))
        mesh.triangle((s10, back), (h1, back), (s11, back))
        # Cone normals lean forward by the cone's slope.
        slope = HEAD_RADIUS / (HEAD_END - SHAFT_END)
        c0 = unit((slope, math.cos(a0), math.sin(a0)))
        c1 = unit((slope, math.cos(a1), math.sin(a1)))
        mid = 0.5 * (a0 + a1)
        tip_normal = unit((slope, math.cos(mid), math.sin(mid)))
        mesh.triangle((h0, c0), (h1, c1), ((HEAD_END, 0.0, 0.0), tip_normal))
    return mesh


def sphere():
    mesh = Mesh()

    def point(stack, slice_):
        theta = math.pi * stack / SPHERE_STACKS
        phi = 2 * math.pi * slice_ / SPHERE_SLICES
        n = (math.sin(theta) * math.cos(phi), math.cos(theta), math.sin(theta) * math.sin(phi))
        return (tuple(CENTRE_RADIUS * c for c in n), n)

    for s in range(SPHERE_STACKS):
        for j in range(SPHERE_SLICES):
            a, b = point(s, j), point(s, j + 1)
            c, d = point(s + 1, j), point(s + 1, j + 1)
            if s > 0:
                mesh.triangle(a, b, d)
            if s < SPHERE_STACKS - 1:
                mesh.triangle(a, d, c)
    return mesh


def permuted(mesh, shift):
    """The mesh turned so that its first axis becomes axis `shift` (a cyclic permutation)."""
    out = Mesh()

    def turn(v):
        return tuple(v[(i - shift) % 3] for i in range(3))

    out.corners = [(turn(p), turn(n)) for p, n in mesh.corners]
    return out


def number(value):
    text = "%.6f" % value
    return "0.000000" if text == "-0.000000" else text


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "app", "resources")
    base = arrow()
    groups = [("xAxis", "redMat", base), ("yAxis", "greenMat", permuted(base, 1)),
              ("zAxis", "blueMat", permuted(base, 2)), ("centre", "whiteMat", sphere())]
    total = sum(mesh.triangle_count() for _, _, mesh in groups)
    assert total == 954, total

    lines = ["# Axes gizmo of the viewport, written by scripts/generate-axes-model.py",
             "mtllib ThreeAxes.mtl"]
    first = 1
    for name, material, mesh in groups:
        lines += ["g " + name, "usemtl " + material]
        lines += ["v %s %s %s" % tuple(number(c) for c in p) for p, _ in mesh.corners]
        lines += ["vn %s %s %s" % tuple(number(c) for c in n) for _, n in mesh.corners]
        for t in range(mesh.triangle_count()):
            k = first + 3 * t
            lines.append("f %d//%d %d//%d %d//%d" % (k, k, k + 1, k + 1, k + 2, k + 2))
        first += len(mesh.corners)
    with open(os.path.join(folder, "ThreeAxes.obj"), "w") as obj:
        obj.write("\n".join(lines) + "\n")

    colours = [("redMat", "1 0 0"), ("greenMat", "0 1 0"), ("blueMat", "0 0 1"), ("whiteMat", "1 1 1")]
    mtl = ["# Materials of ThreeAxes.obj"]
    for name, diffuse in colours:
        mtl += ["newmtl " + name, "Ka 1 1 1", "Kd " + diffuse, "Ks 0.5 0.5 0.5", "Ns 250", "d 1", ""]
    with open(os.path.join(folder, "ThreeAxes.mtl"), "w") as out:
        out.write("\n".join(mtl))


if __name__ == "__main__":
    main()
