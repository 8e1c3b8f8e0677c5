import { PageNotBuilt } from '../PageNotBuilt';
import type { PageProps } from '../types';

export default function UserProfilePage(_props: PageProps) {
  return <PageNotBuilt titleKey="page.account" />;
}
