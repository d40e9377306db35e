/*
 * Empty program that includes QWidget and exits with status zero.
 */
#include <QWidget>
int main() { return 0; }
