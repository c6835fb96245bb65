# The predictor's windows under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
