// PLACEHOLDER until the window backend lands.
int main() { return 0; }
