// Linked with every object of the widget-free core (or of its QtCore-only part)
// and nothing else; see src/CMakeLists.txt.
int main()
{
    return 0;
}
