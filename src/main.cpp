#include <cstdio>

int main() { std::puts("witchroom"); return 0; }
