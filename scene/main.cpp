/*
 * Runs the demo and maps its end to the exit status: 0 after a normal return, 1 after a
 * std::exception, whether building the application or running it threw.
 */
#include "FailureLine.hpp"
#include "ZetorvinApp.hpp"

#include <exception>
#include <iostream>

int main()
{
    try
    {
        Zetorvin::ZetorvinApp app;
        try
        {
            app.Run();
        }
        catch (const std::exception& error)
        {
            // Reported before the application is destroyed.
            std::cerr << Zetorvin::FailureLine(error.what()) << '\n';
            return 1;
        }
    }
    catch (const std::exception& error)
    {
        std::cerr << Zetorvin::FailureLine(error.what()) << '\n';
        return 1;
    }
    return 0;
}
