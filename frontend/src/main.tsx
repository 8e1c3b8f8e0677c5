import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { getEventHub, installApi } from './bridge';
import { App } from './shell/App';

// Subscriptions go out before anything renders; rendering does not wait for them.
void getEventHub().start();
installApi();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
