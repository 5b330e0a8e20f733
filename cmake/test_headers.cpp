// The compilation unit that the tests' precompiled header is made for
// (cmake/UnitTests.cmake): the header holds GoogleTest, GoogleMock and
// nlohmann/json, and this file nothing of its own.
