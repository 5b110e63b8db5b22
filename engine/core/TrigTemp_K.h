#pragma once
// Interim table-trigonometry entry points used by the maths until the table
// versions land; exact library functions stand in for them meanwhile.
struct Vec2f;
float O_ACos(float c);
void O_SinCos(Vec2f& out, float angle);
