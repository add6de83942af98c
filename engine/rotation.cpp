/*
 * Builds a 3 x 3 matrix from products of table sines and minus cosines; the minus signs cancel in
 * pairs, so three zero angles (each minus cosine -1) give the identity.
 */
#include "engine/rotation.h"

Rotation MakeRotation(std::uint16_t alpha, std::uint16_t beta, std::uint16_t gamma)
{
    const long double sa = AngleSin(alpha), ka = AngleNegCos(alpha);
    const long double sb = AngleSin(beta), kb = AngleNegCos(beta);
    const long double sc = AngleSin(gamma), kc = AngleNegCos(gamma);
    const auto single = [](long double v) { return static_cast<float>(v); };
    return Rotation{{
        {single(kb * kc + sb * sa * sc), single(-kb * sc + kc * sb * sa), single(ka * sb)},
        {single(ka * sc), single(ka * kc), single(-sa)},
        {single(-kc * sb + kb * sa * sc), single(sb * sc + kb * kc * sa), single(kb * ka)},
    }};
}
