// The reflection model of a surface from its temperature code: one rule for the
// summary of the problem data and for the reflections.
#include <gtest/gtest.h>

#include "core/run.hpp"

namespace vorta {
namespace {

TEST(SurfaceModel, FromTheTemperatureCode) {
    struct Case {
        float code;
        SurfaceModel model;
    };
    const Case cases[] = {
        {300.0f, SurfaceModel::diffuse},  {1e-3f, SurfaceModel::diffuse},     {0.0f, SurfaceModel::specular},
        {-1.0f, SurfaceModel::specular},  {-1.49f, SurfaceModel::specular},   {-1.5f, SurfaceModel::adiabatic},
        {-2.0f, SurfaceModel::adiabatic},
    };
    for (const Case& c : cases) EXPECT_EQ(surface_model(c.code), c.model) << c.code;
}

}  // namespace
}  // namespace vorta
